// The make movie dialog over test movie writers: the format chosen first, the compression and
// the frame rate its dialog may not change, the time fields and their limits, the range buttons,
// the destination and where an unsaved movie goes, the replace prompt, and what "ok" queues.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "app/CMenuTable.h"
#include "app/widgets/CEditField.h"
#include "docwindow/CDocWindowPeers.h"
#include "editors/CMakeMovieDialog.h"
#include "editors/CReplaceMovieDialog.h"
#include "editors/MovieDestination.h"
#include "palettes/CPalettePeers.h"
#include "palettes/CTimePalette.h"
#include "quorl/CFileSp.h"
#include "quorl/CImElement.h"
#include "quorl/CTxElement.h"

namespace {

const std::string kMovieFormatsWriter = std::string(TARNVALE_TEST_PLUGINS) + "/movieformats.tnm";
const std::string kOtherFormatsWriter = std::string(TARNVALE_TEST_PLUGINS) + "/otherformats.tnm";
const std::string kRateWriter = std::string(TARNVALE_TEST_PLUGINS) + "/ratemovie.tnm";

std::string MoviePlugins(const DocTempFolder& folder, const std::vector<std::string>& files) {
  const std::string dir = folder.Path() + "/plugins";
  std::filesystem::create_directory(dir);
  chmod(dir.c_str(), 0755);
  for (const std::string& file : files) {
    const std::string name = std::filesystem::path(file).filename().string();
    std::filesystem::copy_file(file, dir + "/" + name);
    chmod((dir + "/" + name).c_str(), 0755);
  }
  return dir;
}

// $HOME for the length of a test.
class MovieHomeFolder {
 public:
  explicit MovieHomeFolder(const std::string& path) {
    if (const char* home = std::getenv("HOME")) saved_ = home;
    setenv("HOME", path.c_str(), 1);
  }
  ~MovieHomeFolder() {
    if (saved_)
      setenv("HOME", saved_->c_str(), 1);
    else
      unsetenv("HOME");
  }

 private:
  std::optional<std::string> saved_;
};

class MovieProgram : public EditorProgram {
 public:
  CMakeMovieDialog* Dialog() { return EditorProgram::Dialog<CMakeMovieDialog>(kWordMakeMovie); }
  CReplaceMovieDialog* Prompt() { return EditorProgram::Dialog<CReplaceMovieDialog>(kWordReplaceMovie); }
  // The writers' folder, a small document of `duration` seconds at `fps`, then 'mrnd'. The
  // dialog's queue is caught here unless `realQueue`.
  CMakeMovieDialog* OpenWith(CDocWindow& w, const std::string& plugins, double duration = 10, double fps = 15,
                             bool realQueue = false) {
    w.SetPluginFolders({plugins});
    w.SetDocumentSize({16, 12}, {16, 12});
    CTimeContext& clock = w.Model().Clock();
    clock.SetFrameRate(fps);
    clock.SetDuration(duration, false);
    appl.Controller().DoCommand(MakeFourCC("mrnd"));
    CMakeMovieDialog* d = Dialog();
    if (d && !realQueue)
      d->SetDeferFunction([this](const CElementMessage& m) {
        queued.push_back(m);
        return acceptQueue;
      });
    return d;
  }
  int32_t Send(const char* name, const char* group = CMakeMovieDialog::kCanvasName,
               const char* cls = nullptr) {
    CElementMessage m(CElementMessage::kUsed, name, cls, group, 0);
    // The prompt's answers travel the bus to the dialog, as its buttons send them.
    if (group && std::string(group) == CReplaceMovieDialog::kCanvasName)
      return appl.Controller().Function().Broadcast(m);
    return Dialog()->HandleElementMessage(m);
  }
  // A typed value as the field's notice brings it.
  void Type(const char* field, double value) {
    Dialog()->Fields().SetLastValue(value);
    Send(field, CMakeMovieDialog::kCanvasName, CTextFieldSet::kTextEditClass);
  }
  std::string Shown(const char* element) {
    CElement* e = nullptr;
    Dialog()->FindByName(element, &e);
    auto* text = dynamic_cast<CTxElement*>(e);
    return text ? text->ShownText() : std::string("<none>");
  }
  std::vector<std::string> TimeTexts() {
    std::vector<std::string> out;
    for (int32_t i = 0; i < Dialog()->Fields().Count(); ++i)
      out.emplace_back(Dialog()->Fields().Field(i)->GetText());
    return out;
  }
  int32_t Beeps() { return headless->Beeps(); }

  std::vector<CElementMessage> queued;
  bool acceptQueue = true;
};

using MovieStrings = std::vector<std::string>;

// The first opening chooses the last format whose name begins with "AVI", else the first one of
// the host's list (which is by name); without a movie writer the popup and the compression
// answer 6.
TEST(MakeMovieDialog, TheFirstFormatIsTheLastAviOrTheFirst) {
  struct Row {
    const char* what;
    std::vector<std::string> writers;
    std::string format;
    int32_t index;
    int32_t items;
  };
  const Row rows[] = {
      {"AVI A, AVI B, QT", {kMovieFormatsWriter}, "AVI B", 1, 3},
      {"Real, QT", {kOtherFormatsWriter}, "QT", 0, 2},
      {"no writer", {}, "", 0, 0},
  };
  for (const Row& row : rows) {
    MovieProgram p;
    DocTempFolder folder;
    const std::string plugins = MoviePlugins(folder, row.writers);
    std::string format, shownFormat, compression;
    int32_t index = -1, items = -1, popup = -1, dialog = -1;
    bool visible = false;
    p.RunEditors([&](CDocWindow& w) {
      CMakeMovieDialog* d = p.OpenWith(w, plugins);
      ASSERT_NE(d, nullptr);
      visible = d->Visible();
      format = d->FormatName();
      index = d->FormatIndex();
      items = d->FormatMenu() ? d->FormatMenu()->Count() : -1;
      shownFormat = p.Shown("format");
      compression = p.Shown("compression info");
      if (row.writers.empty()) {
        popup = d->ChooseFormat({10, 10});
        dialog = d->RefreshFormat(false);
      }
      d->EndModal();
    });
    EXPECT_TRUE(visible) << row.what;
    EXPECT_EQ(format, row.format) << row.what;
    EXPECT_EQ(index, row.index) << row.what;
    EXPECT_EQ(items, row.items) << row.what;
    if (row.writers.empty()) {
      EXPECT_EQ(popup, 6);
      EXPECT_EQ(dialog, 6);
    } else {
      EXPECT_EQ(shownFormat, "Format: " + row.format) << row.what;
      EXPECT_EQ(compression, "Plain frames, no compression") << row.what;
    }
  }
}

// The writer's dialog gets the document's frame rate; what it writes back is not kept.
TEST(MakeMovieDialog, TheCompressionDialogLeavesTheFrameRateAsItWas) {
  MovieProgram p;
  DocTempFolder folder;
  const std::string plugins = MoviePlugins(folder, {kRateWriter});
  double fps = 0;
  float blockFps = 0;
  int32_t result = -1;
  p.RunEditors([&](CDocWindow& w) {
    CMakeMovieDialog* d = p.OpenWith(w, plugins, 10, 15);
    ASSERT_NE(d, nullptr);
    result = p.Send("set compression");
    fps = w.Model().Clock().framesPerSecond;
    blockFps = d->Request().framesPerSecond;
    d->EndModal();
  });
  EXPECT_EQ(result, 26);
  EXPECT_EQ(fps, 15);
  EXPECT_EQ(blockFps, 15.0f);
  std::ifstream log(plugins + "/ratemovie.log");
  std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(all.find("msg 7 "), std::string::npos) << "the writer's dialog was asked for";
}

// "Options..." of a format without options is greyed and a press says why on the status line
// (with a beep), never reaching the writer; a format with options opens them.
TEST(MakeMovieDialog, OptionsIsGreyedWithTheReasonForAFormatWithoutOptions) {
  const std::string kPlainWriter = std::string(TARNVALE_TEST_PLUGINS) + "/moviewriter.tnm";
  struct Row {
    const char* what;
    std::string writer, log;
    bool options;
  };
  const Row rows[] = {{"a format without options", kPlainWriter, "moviewriter.log", false},
                      {"a format with options", kRateWriter, "ratemovie.log", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    MovieProgram p;
    DocTempFolder folder;
    const std::string plugins = MoviePlugins(folder, {row.writer});
    double opacity = -1;
    std::string statusOpened, statusPressed;
    int32_t result = -1, beeps = -1;
    p.RunEditors([&](CDocWindow& w) {
      CMakeMovieDialog* d = p.OpenWith(w, plugins, 10, 15);
      ASSERT_NE(d, nullptr);
      CElement* e = nullptr;
      d->FindByName("set compression", &e);
      ASSERT_NE(e, nullptr);
      opacity = dynamic_cast<CImElement*>(e)->ImOpacity();
      statusOpened = p.Shown("movie status");
      const int32_t before = p.Beeps();
      result = p.Send("set compression");
      beeps = p.Beeps() - before;
      statusPressed = p.Shown("movie status");
      d->EndModal();
    });
    std::ifstream log(plugins + "/" + row.log);
    const std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(result, 26);
    EXPECT_EQ(opacity < 1.0, !row.options);
    EXPECT_EQ(all.find("msg 7 ") != std::string::npos, row.options) << "the writer's options were asked for";
    const std::string reason = row.options ? "" : "This movie format has no options to set.";
    EXPECT_EQ(statusOpened, reason);
    EXPECT_EQ(statusPressed, reason);
    EXPECT_EQ(beeps, row.options ? 0 : 1);
  }
}

// Typed times at 15 frames per second in a document of 1:59:59 and 7 frames: out-of-range parts
// are held with one beep; a start after the end and an end after the duration are pulled back
// with one beep between them.
TEST(MakeMovieDialog, TypedTimesAreHeldToTheirRangesAndTheRange) {
  struct Row {
    const char* field;
    double typed;
    MovieTime start, end;
    int32_t beeps;
    MovieStrings shown;
  };
  const MovieTime duration{1, 59, 59, 7};
  const Row rows[] = {
      {"text start minute", 75, {0, 59, 0, 0}, duration, 1, {"00", "59", "00", "00", "01", "59", "59", "07"}},
      {"text start second", 59, {0, 0, 59, 0}, duration, 0, {"00", "00", "00", "00", "01", "59", "59", "07"}},
      {"text end second", 59, {}, duration, 0, {"00", "00", "00", "00", "01", "59", "59", "07"}},
      {"text start frame", 15, {0, 0, 0, 15}, duration, 0, {"00", "00", "00", "00", "01", "59", "59", "07"}},
      {"text start frame", 16, {0, 0, 0, 15}, duration, 1, {"00", "00", "00", "15", "01", "59", "59", "07"}},
      {"text start hour", 3, duration, duration, 1, {"01", "59", "59", "07", "01", "59", "59", "07"}},
      {"text start hour", 150, duration, duration, 1, {"01", "59", "59", "07", "01", "59", "59", "07"}},
      {"text end hour", 5, {}, duration, 1, {"00", "00", "00", "00", "01", "59", "59", "07"}},
      {"text end hour", 0, {}, {0, 59, 59, 7}, 0, {"00", "00", "00", "00", "01", "59", "59", "07"}},
  };
  for (const Row& row : rows) {
    MovieProgram p;
    DocTempFolder folder;
    const std::string plugins = MoviePlugins(folder, {kMovieFormatsWriter});
    MovieTime start, end;
    int32_t beeps = -1;
    MovieStrings shown;
    p.RunEditors([&](CDocWindow& w) {
      CMakeMovieDialog* d = p.OpenWith(w, plugins, 7199.5, 15);
      ASSERT_NE(d, nullptr);
      const int32_t before = p.Beeps();
      p.Type(row.field, row.typed);
      beeps = p.Beeps() - before;
      start = d->Start();
      end = d->End();
      shown = p.TimeTexts();
      d->EndModal();
    });
    const std::string what = std::string(row.field) + " " + std::to_string(row.typed);
    EXPECT_EQ(start, row.start) << what;
    EXPECT_EQ(end, row.end) << what;
    EXPECT_EQ(beeps, row.beeps) << what;
    // Only rewritten fields change: the notice alone leaves the typed text as it stands.
    EXPECT_EQ(shown, row.shown) << what;
  }
}

// The range buttons: the working range or the whole duration, two digits each, the pressed
// button lit; the times come back in seconds.
TEST(MakeMovieDialog, TheRangeButtonsSetTheWorkingRangeOrTheDuration) {
  MovieProgram p;
  DocTempFolder folder;
  const std::string plugins = MoviePlugins(folder, {kMovieFormatsWriter});
  MovieStrings working, whole;
  double start = -1, end = -1;
  double workingLit = -1, durationLit = -1;
  p.RunEditors([&](CDocWindow& w) {
    CMakeMovieDialog* d = p.OpenWith(w, plugins, 8, 10);
    ASSERT_NE(d, nullptr);
    CTimeContext& clock = w.Model().Clock();
    clock.rangeStartSeconds = 1.5;
    clock.rangeEndSeconds = 5.25;
    p.Send("button working");
    working = p.TimeTexts();
    start = d->StartTime();
    end = d->EndTime();
    CElement* e = nullptr;
    d->FindByName("button working", &e);
    workingLit = dynamic_cast<CImElement*>(e)->ImOpacity();
    d->FindByName("button duration", &e);
    durationLit = dynamic_cast<CImElement*>(e)->ImOpacity();
    p.Send("button duration");
    whole = p.TimeTexts();
    d->EndModal();
  });
  EXPECT_EQ(working, (MovieStrings{"00", "00", "01", "05", "00", "00", "05", "02"}));
  EXPECT_DOUBLE_EQ(start, 1.5);
  EXPECT_DOUBLE_EQ(end, 5.2);
  EXPECT_EQ(workingLit, 1.0);
  EXPECT_EQ(durationLit, 0.0);
  EXPECT_EQ(whole, (MovieStrings{"00", "00", "00", "00", "00", "00", "08", "00"}));
}

// A length changed in Animation Setup stretches or shrinks the playback, not the keys: the whole
// animation is the playback length, and an end typed up to it stays as typed.
TEST(MakeMovieDialog, TheWholeAnimationIsThePlaybackLengthAfterARescale) {
  struct Row {
    double first, rescaled;
    MovieStrings whole;
  };
  const Row rows[] = {
      {2, 3, {"00", "00", "00", "00", "00", "00", "03", "00"}},
      {2, 1, {"00", "00", "00", "00", "00", "00", "01", "00"}},
  };
  for (const Row& row : rows) {
    MovieProgram p;
    DocTempFolder folder;
    const std::string plugins = MoviePlugins(folder, {kMovieFormatsWriter});
    MovieStrings whole;
    double typedEnd = -1;
    p.RunEditors([&](CDocWindow& w) {
      CMakeMovieDialog* d = p.OpenWith(w, plugins, row.first, 15);
      ASSERT_NE(d, nullptr);
      d->EndModal();
      w.Model().Clock().SetDuration(row.rescaled, true);
      p.appl.Controller().DoCommand(MakeFourCC("mrnd"));
      whole = p.TimeTexts();
      p.Type("text end second", 0);
      p.Type("text end second", row.rescaled);
      typedEnd = d->EndTime();
      d->EndModal();
    });
    const std::string what = std::to_string(row.first) + " s rescaled to " + std::to_string(row.rescaled);
    EXPECT_EQ(whole, row.whole) << what;
    EXPECT_DOUBLE_EQ(typedEnd, row.rescaled) << what;
  }
}

// While the animation has no length, "Whole animation" is greyed (its button faint and deaf, its
// caption in the greyed style) and the status line says why; the dialog opens on the working
// range. Once the animation has a length the choice is plain again and chosen first.
TEST(MakeMovieDialog, TheWholeAnimationIsGreyedWhileTheAnimationHasNoLength) {
  MovieProgram p;
  DocTempFolder folder;
  const std::string plugins = MoviePlugins(folder, {kMovieFormatsWriter});
  struct Look {
    std::string status;
    bool active = false;
    double boxOpacity = -1, durationLit = -1, workingLit = -1;
    uint32_t captionColour = 0;
    MovieStrings times;
  };
  auto look = [&p](CMakeMovieDialog* d) {
    Look l;
    l.status = p.Shown("movie status");
    CElement* e = nullptr;
    d->FindByName("button duration", &e);
    l.active = e && e->IsActive();
    l.durationLit = dynamic_cast<CImElement*>(e)->ImOpacity();
    d->FindByName("button duration box", &e);
    l.boxOpacity = dynamic_cast<CImElement*>(e)->ImOpacity();
    d->FindByName("button working", &e);
    l.workingLit = dynamic_cast<CImElement*>(e)->ImOpacity();
    d->FindByName("duration caption", &e);
    l.captionColour = dynamic_cast<CTxElement*>(e)->TxStyle().color;
    l.times = p.TimeTexts();
    return l;
  };
  Look none, pressed, lengthened;
  int32_t beeps = 0;
  p.RunEditors([&](CDocWindow& w) {
    CMakeMovieDialog* d = p.OpenWith(w, plugins, 0, 10);
    ASSERT_NE(d, nullptr);
    none = look(d);
    const int32_t before = p.Beeps();
    p.Send("button duration");
    beeps = p.Beeps() - before;
    pressed = look(d);
    d->EndModal();
    w.Model().Clock().SetDuration(6, false);
    p.appl.Controller().DoCommand(MakeFourCC("mrnd"));
    lengthened = look(d);
    d->EndModal();
  });
  EXPECT_EQ(none.status, "The animation has no length yet: give it one in Animation Setup.");
  EXPECT_FALSE(none.active);
  EXPECT_LT(none.boxOpacity, 1.0);
  EXPECT_EQ(none.durationLit, 0.0);
  EXPECT_EQ(none.workingLit, 1.0);
  EXPECT_EQ(none.captionColour, 0xFFA0A8B2u) << "the greyed style of the resource file";
  EXPECT_EQ(none.times, (MovieStrings{"00", "00", "00", "00", "00", "00", "00", "00"}));
  EXPECT_GT(beeps, 0) << "a greyed choice answers with a beep";
  EXPECT_EQ(pressed.durationLit, 0.0);
  EXPECT_EQ(pressed.workingLit, 1.0);
  EXPECT_EQ(lengthened.status, "This movie format has no options to set.")
      << "the reason of the greyed options once nothing more pressing stands there";
  EXPECT_TRUE(lengthened.active);
  EXPECT_EQ(lengthened.boxOpacity, 1.0);
  EXPECT_EQ(lengthened.durationLit, 1.0);
  EXPECT_EQ(lengthened.captionColour, 0xFF1E2328u);
  EXPECT_EQ(lengthened.times, (MovieStrings{"00", "00", "00", "00", "00", "00", "06", "00"}));
}

// Without a writer to make the movie with (none installed, or the only one left out for a reason),
// Make Movie is greyed and the dialog says why, naming the writer left out and its reason; a press
// of Make Movie or Return beeps and renders nothing.
TEST(MakeMovieDialog, WithoutAWriterMakeMovieIsGreyedAndTheDialogSaysWhy) {
  struct Row {
    const char* what;
    bool damagedWriter;  // a writer cut short in the folder, else none
    std::string info, detail;
  };
  const Row rows[] = {
      {"no writer", false, "No movie writer is installed.", ""},
      {"a writer cut short", true,
       "The movie writer movieformats.tnm is left out:", "it is damaged (cut short)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    MovieProgram p;
    DocTempFolder folder;
    const std::string plugins = MoviePlugins(folder, {});
    if (row.damagedWriter) {
      std::ifstream in(kMovieFormatsWriter, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const std::string cut = plugins + "/movieformats.tnm";
      std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
      chmod(cut.c_str(), 0755);
    }
    double opacity = -1;
    std::string info, detail, status;
    int32_t beeps = -1;
    bool visible = false;
    p.RunEditors(
        [&](CDocWindow& w) {
          CMakeMovieDialog* d = p.OpenWith(w, plugins);
          ASSERT_NE(d, nullptr);
          CElement* ok = nullptr;
          d->FindByName("ok", &ok);
          ASSERT_NE(ok, nullptr);
          opacity = dynamic_cast<CImElement*>(ok)->ImOpacity();
          info = p.Shown("compression info");
          detail = p.Shown("writer detail");
          status = p.Shown("movie status");
          const int32_t before = p.Beeps();
          p.Send("ok");
          CScriptDriver s = p.Script();
          s.Key(kVkReturn, '\r', 0).WaitMs(80);
          s.Then([&, d, before](CConsole&) {
            beeps = p.Beeps() - before;
            visible = d->Visible();
            d->EndModal();
          });
        },
        600);
    EXPECT_LT(opacity, 1.0) << "Make Movie is greyed";
    EXPECT_EQ(info, row.info);
    EXPECT_EQ(detail, row.detail);
    EXPECT_EQ(status, "No movie can be made: there is no movie format to write it in.");
    EXPECT_EQ(beeps, 2) << "Make Movie and Return each beep";
    EXPECT_TRUE(visible) << "the dialog stays up";
    EXPECT_TRUE(p.queued.empty()) << "nothing is rendered";
  }
}

// "ok" queues "render movie" for the window, with the modifiers held then.
TEST(MakeMovieDialog, OkQueuesTheMovieWithTheModifiersHeld) {
  struct Row {
    const char* what;
    int32_t vk;
    uint32_t modifiers;
    std::string cls;
    intptr_t data0;
  };
  const Row rows[] = {
      {"plain", 0, 0, "", 0},
      {"Shift", kVkShift, kModShift, "wire", 0},
      {"Alt", kVkMenu, kModOption, "", 1},
  };
  for (const Row& row : rows) {
    MovieProgram p;
    DocTempFolder folder;
    const std::string plugins = MoviePlugins(folder, {kMovieFormatsWriter});
    bool visibleAfter = true;
    p.RunEditors(
        [&](CDocWindow& w) {
          CMakeMovieDialog* d = p.OpenWith(w, plugins);
          ASSERT_NE(d, nullptr);
          std::strcpy(d->Request().path, (folder.Path() + "/x.avi").c_str());
          CScriptDriver s = p.Script();
          if (row.vk) s.KeyDown(row.vk, 0, row.modifiers).WaitMs(5);
          s.Key(kVkReturn, '\r', row.modifiers).WaitMs(80);
          if (row.vk) s.KeyUp(row.vk).WaitMs(5);
          s.Then([&, d](CConsole&) { visibleAfter = d->Visible(); });
        },
        600);
    EXPECT_FALSE(visibleAfter) << row.what;
    ASSERT_EQ(p.queued.size(), 1u) << row.what;
    const CElementMessage& m = p.queued[0];
    EXPECT_TRUE(m.NameIs("render movie")) << row.what;
    EXPECT_TRUE(m.GroupIs("doc window")) << row.what;
    EXPECT_EQ(std::string(m.className ? m.className : ""), row.cls) << row.what;
    EXPECT_EQ(m.data[0], row.data0) << row.what;
  }
}

// A queue that cannot grow keeps the dialog open: a beep, 9 told, nothing queued or changed.
TEST(MakeMovieDialog, ARefusedQueueKeepsTheDialogOpen) {
  MovieProgram p;
  DocTempFolder folder;
  const std::string plugins = MoviePlugins(folder, {kMovieFormatsWriter});
  bool visible = false;
  int32_t beeps = 0;
  std::vector<int32_t> told;
  std::string pathAfter;
  p.RunEditors([&](CDocWindow& w) {
    CMakeMovieDialog* d = p.OpenWith(w, plugins);
    ASSERT_NE(d, nullptr);
    p.acceptQueue = false;
    std::strcpy(d->Request().path, (folder.Path() + "/old.avi").c_str());
    const size_t toldBefore = p.appl.Loop().Told().size();
    const int32_t before = p.Beeps();
    p.Send("ok");
    beeps = p.Beeps() - before;
    visible = d->Visible();
    told.assign(p.appl.Loop().Told().begin() + long(toldBefore), p.appl.Loop().Told().end());
    pathAfter = d->Request().path;
    d->EndModal();
  });
  EXPECT_TRUE(visible);
  EXPECT_GT(beeps, 0);
  EXPECT_EQ(told, (std::vector<int32_t>{9}));
  EXPECT_EQ(pathAfter, folder.Path() + "/old.avi");
}

// A path longer than a writer is given, chosen with Save As... or made by a long file name on OK,
// is refused as a name that cannot be used (not as a damaged file), and no movie is queued.
TEST(MakeMovieDialog, APathLongerThanAWriterTakesIsANameThatCannotBeUsed) {
  const std::string longName = std::string(250, 'f') + ".avi";
  for (const bool chosen : {true, false}) {
    SCOPED_TRACE(chosen ? "chosen with set loc" : "a long file name on ok");
    MovieProgram p;
    DocTempFolder folder;
    const std::string plugins = MoviePlugins(folder, {kMovieFormatsWriter});
    std::vector<int32_t> told;
    p.RunEditors([&](CDocWindow& w) {
      CMakeMovieDialog* d = p.OpenWith(w, plugins);
      ASSERT_NE(d, nullptr);
      std::strcpy(d->Request().path, (folder.Path() + "/old.avi").c_str());
      const size_t toldBefore = p.appl.Loop().Told().size();
      if (chosen) {
        p.headless->QueuePath(folder.Path() + "/" + longName);
        p.Send("set loc");
      } else {
        std::strcpy(d->Request().fileName, longName.c_str());
        p.Send("ok");
      }
      told.assign(p.appl.Loop().Told().begin() + long(toldBefore), p.appl.Loop().Told().end());
      if (d->Visible()) d->EndModal();
    });
    EXPECT_EQ(told, (std::vector<int32_t>{kResultBadName}));
    EXPECT_TRUE(p.queued.empty());
  }
}

// The destination keeps its folder and takes the file name with the writer's extension.
TEST(MakeMovieDialog, OkRendersIntoTheDestinationFolderWithTheFileName) {
  MovieProgram p;
  DocTempFolder folder;
  const std::string plugins = MoviePlugins(folder, {kMovieFormatsWriter});
  std::filesystem::create_directory(folder.Path() + "/movies");
  std::string fname, target;
  CMovieRequest request;
  int32_t requested = -1;
  p.RunEditors([&](CDocWindow& w) {
    CMakeMovieDialog* d = p.OpenWith(w, plugins);
    ASSERT_NE(d, nullptr);
    std::strcpy(d->Request().path, (folder.Path() + "/movies/old.avi").c_str());
    std::strcpy(d->Request().fileName, "scene");
    d->RefreshFormat(true);
    fname = p.Shown("fname");
    p.Send("ok");
    target = d->Request().path;
    requested = p.peers.MovieRequest(request);
  });
  EXPECT_EQ(fname, "scene.avi");
  EXPECT_EQ(target, folder.Path() + "/movies/scene.avi");
  EXPECT_EQ(p.queued.size(), 1u);
  EXPECT_EQ(requested, 0);
  EXPECT_EQ(request.formatIndex, 1) << "AVI B";
  EXPECT_DOUBLE_EQ(request.startTime, 0);
  EXPECT_DOUBLE_EQ(request.endTime, 10);
}

// Names outside ASCII: the File and Folder lines show the letters (the interface's character
// set), the path keeps the disk's UTF-8.
TEST(MakeMovieDialog, FileAndFolderLinesShowNamesOutsideAsciiAsLetters) {
  MovieProgram p;
  DocTempFolder folder;
  const std::string plugins = MoviePlugins(folder, {kMovieFormatsWriter});
  const std::string fjall = folder.Path() + "/Fj\xC3\xA4ll";
  std::filesystem::create_directory(fjall);
  std::string fname, shownFolder, target;
  p.RunEditors([&](CDocWindow& w) {
    CMakeMovieDialog* d = p.OpenWith(w, plugins);
    ASSERT_NE(d, nullptr);
    std::strcpy(d->Request().path, (fjall + "/old.avi").c_str());
    std::strcpy(d->Request().fileName, "Sk\xC3\xA4rg\xC3\xA5rd");
    d->RefreshFormat(true);
    fname = p.Shown("fname");
    shownFolder = p.Shown("dest loc");
    target = d->Request().path;
    d->EndModal();
  });
  EXPECT_EQ(fname, "Sk\xE4rg\xE5rd.avi");
  EXPECT_EQ(shownFolder.substr(shownFolder.size() - 6), "/Fj\xE4ll") << shownFolder;
  EXPECT_EQ(target, fjall + "/Sk\xC3\xA4rg\xC3\xA5rd.avi");
}

TEST(MovieDestination, NamesAndExtensions) {
  struct Row {
    std::string name, extension, expected;
  };
  const Row rows[] = {{"scene", ".avi", "scene.avi"},
                      {"scene", "avi", "scene.avi"},
                      {"scene.avi", ".avi", "scene.avi"},
                      {"scene", "", "scene"},
                      {"scene.mp4", ".avi", "scene.mp4.avi"}};
  for (const Row& row : rows)
    EXPECT_EQ(WithMovieExtension(row.name, row.extension), row.expected) << row.name;
  // A title never names another folder.
  EXPECT_EQ(MovieFileNameFrom("../../etc/x"), ".._.._etc_x");
  EXPECT_EQ(MovieFileNameFrom(".."), "movie");
  EXPECT_EQ(MovieFileNameFrom("Scene 1"), "Scene 1");
}

// Before a destination was chosen, a movie goes beside the saved document when its folder can
// be written, else into the home folder.
TEST(MovieDestination, AnEmptyPathResolvesBesideTheDocumentOrAtHome) {
  DocTempFolder folder;
  const std::string home = folder.Path() + "/home", saved = folder.Path() + "/saved",
                    locked = folder.Path() + "/locked";
  for (const std::string& dir : {home, saved, locked}) std::filesystem::create_directory(dir);
  chmod(locked.c_str(), 0555);
  MovieHomeFolder homeFolder(home);
  struct Row {
    const char* what;
    std::string document, folder;
  };
  const Row rows[] = {
      {"saved", saved + "/scene.tn3", saved},
      {"unsaved", "", home},
      {"read-only folder", locked + "/scene.tn3", home},
      {"folder gone", folder.Path() + "/gone/scene.tn3", home},
  };
  for (const Row& row : rows) EXPECT_EQ(DefaultMovieFolder(row.document), row.folder) << row.what;
  chmod(locked.c_str(), 0755);
}

// The dialog itself: an unsaved document's movie is named after it and goes home.
TEST(MakeMovieDialog, AnUnsavedDocumentsMovieGoesToTheHomeFolder) {
  MovieProgram p;
  DocTempFolder folder;
  const std::string plugins = MoviePlugins(folder, {kMovieFormatsWriter});
  const std::string home = folder.Path() + "/home";
  std::filesystem::create_directory(home);
  MovieHomeFolder homeFolder(home);
  std::string path, title;
  p.RunEditors([&](CDocWindow& w) {
    CMakeMovieDialog* d = p.OpenWith(w, plugins);
    ASSERT_NE(d, nullptr);
    title = w.Title();
    path = d->Request().path;
    d->EndModal();
  });
  EXPECT_EQ(path, home + "/" + WithMovieExtension(MovieFileNameFrom(title), ".avi"));
}

// The name proposed is the open document's: a name chosen for one document stays with it, and
// the next document gets its own name, beside it.
TEST(MakeMovieDialog, EachDocumentIsProposedItsOwnMovieName) {
  MovieProgram p;
  DocTempFolder folder;
  const std::string plugins = MoviePlugins(folder, {kMovieFormatsWriter});
  std::vector<std::string> names, paths;
  p.RunEditors([&](CDocWindow& w) {
    auto open = [&] {
      CMakeMovieDialog* d = p.OpenWith(w, plugins);
      ASSERT_NE(d, nullptr);
      names.push_back(p.Shown("fname"));
      paths.push_back(d->Request().path);
      d->EndModal();
    };
    p.headless->QueuePath(folder.Path() + "/part1.tn3");
    ASSERT_EQ(w.Save(true), 0);
    open();
    // The user names this document's movie.
    std::strcpy(p.Dialog()->Request().fileName, "mine");
    open();
    std::filesystem::create_directory(folder.Path() + "/island");
    p.headless->QueuePath(folder.Path() + "/island/island.tn3");
    ASSERT_EQ(w.Save(true), 0);
    CFileSp island(folder.Path() + "/island/island.tn3");
    ASSERT_EQ(w.OpenDocument(false, &island, false), 0);
    open();
  });
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "part1.avi");
  EXPECT_EQ(paths[0], folder.Path() + "/part1.avi");
  EXPECT_EQ(names[1], "mine.avi") << "the same document keeps the name chosen for it";
  EXPECT_EQ(names[2], "island.avi") << "another document was proposed the last one's name";
  EXPECT_EQ(paths[2], folder.Path() + "/island/island.avi");
}

// An existing file: "set loc" on it deletes nothing and "cancel" keeps it; a later "ok" to it
// asks no more. Without that agreement "ok" brings up the prompt: "rm replace" queues the movie,
// "rm cancel" opens the dialog again. An agreement is spent by the movie it was given for: the
// next movie to the same file asks again.
TEST(MakeMovieDialog, AnExistingFileIsReplacedOnlyOnceTheUserAgreed) {
  struct Row {
    const char* what;
    bool chooseFirst;
    const char* answer;  // the prompt's button, or null
    bool promptShown;
    size_t queued;
    bool dialogVisible;
  };
  const Row rows[] = {
      {"chosen with set loc", true, nullptr, false, 1, false},
      {"replace", false, "rm replace", true, 1, false},
      {"cancel", false, "rm cancel", true, 0, true},
  };
  for (const Row& row : rows) {
    MovieProgram p;
    DocTempFolder folder;
    const std::string plugins = MoviePlugins(folder, {kMovieFormatsWriter});
    const std::string existing = folder.Path() + "/old.avi";
    std::ofstream(existing) << "an earlier movie";
    bool keptAfterCancel = false, promptShown = false, promptAfter = true, dialogVisible = false;
    bool askedAgain = false;
    size_t queuedAtPrompt = 9, queuedFirst = 9, queuedAgain = 9;
    p.RunEditors([&](CDocWindow& w) {
      CMakeMovieDialog* d = p.OpenWith(w, plugins);
      ASSERT_NE(d, nullptr);
      if (row.chooseFirst) {
        p.headless->QueuePath(existing);
        p.Send("set loc");
        p.Send("cancel");
        keptAfterCancel = std::filesystem::exists(existing);
        p.appl.Controller().DoCommand(MakeFourCC("mrnd"));
      } else {
        std::strcpy(d->Request().path, existing.c_str());
        std::strcpy(d->Request().fileName, "old.avi");
      }
      p.Send("ok");
      promptShown = p.Prompt() && p.Prompt()->Visible();
      queuedAtPrompt = p.queued.size();
      if (row.answer) p.Send(row.answer, CReplaceMovieDialog::kCanvasName);
      promptAfter = p.Prompt() && p.Prompt()->Visible();
      dialogVisible = d->Visible();
      queuedFirst = p.queued.size();
      if (dialogVisible) d->EndModal();
      if (row.queued == 0) return;
      // The movie is made; the user makes another to the same file.
      p.appl.Controller().DoCommand(MakeFourCC("mrnd"));
      p.Send("ok");
      askedAgain = p.Prompt() && p.Prompt()->Visible();
      queuedAgain = p.queued.size();
      if (askedAgain) p.Send("rm cancel", CReplaceMovieDialog::kCanvasName);
      if (d->Visible()) d->EndModal();
    });
    if (row.chooseFirst) {
      EXPECT_TRUE(keptAfterCancel) << row.what;
    }
    EXPECT_EQ(promptShown, row.promptShown) << row.what;
    if (row.promptShown) {
      EXPECT_EQ(queuedAtPrompt, 0u) << row.what;
    }
    EXPECT_FALSE(promptAfter) << row.what;
    EXPECT_EQ(queuedFirst, row.queued) << row.what;
    EXPECT_EQ(dialogVisible, row.dialogVisible) << row.what;
    EXPECT_TRUE(std::filesystem::exists(existing))
        << row.what << ": nothing deletes it before the movie is written";
    if (row.queued == 1) {
      EXPECT_TRUE(askedAgain) << row.what << ": the next movie replaced the file without asking";
      EXPECT_EQ(queuedAgain, 1u) << row.what;
    }
  }
}

// The whole way: "ok" on the bus's own queue, and the window renders the dialog's range through
// the chosen writer into the destination.
TEST(MakeMovieDialog, TheWindowRendersTheQueuedMovieThroughTheChosenFormat) {
  MovieProgram p;
  DocTempFolder folder;
  const std::string plugins = MoviePlugins(folder, {kMovieFormatsWriter});
  p.RunEditors(
      [&](CDocWindow& w) {
        CMakeMovieDialog* d = p.OpenWith(w, plugins, 0.4, 5, true);
        ASSERT_NE(d, nullptr);
        std::strcpy(d->Request().path, (folder.Path() + "/made.avi").c_str());
        p.Send("ok");
      },
      4000);
  std::ifstream log(plugins + "/movieformats.log");
  std::vector<std::string> begins, writes;
  for (std::string line; std::getline(log, line);) {
    if (line.rfind("index", 0) == 0) begins.push_back(line);
    if (line.rfind("write", 0) == 0) writes.push_back(line);
  }
  ASSERT_EQ(begins.size(), 1u);
  EXPECT_NE(begins[0].find(folder.Path() + "/"), std::string::npos) << begins[0];
  EXPECT_EQ(writes.size(), 2u)
      << "frames 0 and 1: the movie stops at the end time of 0.4 s at 5 frames per second";
  EXPECT_TRUE(std::filesystem::exists(begins[0].substr(begins[0].find(folder.Path()))));
}

}  // namespace

namespace {

// The time palette's play button, pressed while the render shows, reaches the dialog.
TEST(MakeMovieDialog, TheTimePaletteOpensTheDialog) {
  MovieProgram p;
  bool has = false, visible = false;
  int32_t result = -1;
  p.RunEditors([&](CDocWindow&) {
    auto* palette = p.EditorProgram::Dialog<CTimePalette>(kWordTimePalette);
    ASSERT_NE(palette, nullptr);
    has = palette->PalettePeers().HasMakeMovieDialog();
    result = palette->PalettePeers().OpenMakeMovieDialog();
    visible = p.Dialog() && p.Dialog()->Visible();
    if (visible) p.Dialog()->EndModal();
  });
  EXPECT_TRUE(has);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(visible);
}

}  // namespace

namespace {

// A format chosen in the popup: its name and index, and the destination starts again from the
// document's title in the default folder.
TEST(MakeMovieDialog, AFormatChosenInThePopupStartsTheDestinationAgain) {
  MovieProgram p;
  DocTempFolder folder;
  const std::string plugins = MoviePlugins(folder, {kMovieFormatsWriter});
  const std::string home = folder.Path() + "/home";
  std::filesystem::create_directory(home);
  MovieHomeFolder homeFolder(home);
  std::string format, shown, path, title;
  int32_t index = -1;
  p.RunEditors(
      [&](CDocWindow& w) {
        CMakeMovieDialog* d = p.OpenWith(w, plugins);
        ASSERT_NE(d, nullptr);
        title = w.Title();
        std::strcpy(d->Request().path, (folder.Path() + "/chosen/earlier.avi").c_str());
        std::strcpy(d->Request().fileName, "earlier.avi");
        CScriptDriver s = p.Script();
        s.AnswerNext(3).PressAt(*d, "format").Release().WaitMs(40);
        s.Then([&, d](CConsole&) {
          format = d->FormatName();
          index = d->FormatIndex();
          shown = p.Shown("format");
          path = d->Request().path;
          d->EndModal();
        });
      },
      400);
  EXPECT_EQ(format, "QT");
  EXPECT_EQ(index, 2);
  EXPECT_EQ(shown, "Format: QT");
  EXPECT_EQ(path, home + "/" + WithMovieExtension(MovieFileNameFrom(title), ".avi"));
}

}  // namespace

namespace {

// A menu item shows 31 characters of a name; the chosen format keeps its whole name.
TEST(MakeMovieDialog, ALongFormatNameIsKeptWhole) {
  MovieProgram p;
  DocTempFolder folder;
  const std::string plugins =
      MoviePlugins(folder, {std::string(TARNVALE_TEST_PLUGINS) + "/longnamemovie.tnm"});
  const std::string longName = "AVI movie with a rather long format name";
  std::string first, afterQt, chosen;
  p.RunEditors(
      [&](CDocWindow& w) {
        CMakeMovieDialog* d = p.OpenWith(w, plugins);
        ASSERT_NE(d, nullptr);
        first = d->FormatName();
        CScriptDriver s = p.Script();
        s.AnswerNext(2).PressAt(*d, "format").Release().WaitMs(40);
        s.Then([&, d](CConsole&) { afterQt = d->FormatName(); });
        s.AnswerNext(1).PressAt(*d, "format").Release().WaitMs(40);
        s.Then([&, d](CConsole&) {
          chosen = d->FormatName();
          d->EndModal();
        });
      },
      500);
  EXPECT_EQ(first, longName);
  EXPECT_EQ(afterQt, "QT");
  EXPECT_EQ(chosen, longName);
}

}  // namespace
