// The export render dialog: what 'drnd' loads from the document's render size, the typed sizes
// that keep the aspect ratio and their limits, the memory text and its units, the rotate check
// and what "ok" hands the renderer.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "EditorFixture.h"
#include "app/TextEditFocus.h"
#include "app/widgets/CEditField.h"
#include "editors/CExportRenderDialog.h"
#include "files/documents/CDocSettings.h"
#include "quorl/CTxElement.h"

namespace {

// Runs the dialog in a headless program, a new one for each row where a table drives it, and
// checks the outcome once the program has stopped. A steps function opens the dialog with OpenAt,
// feeds it through UpdateField, element messages or scripted input, and copies what it shows into
// variables of the test. OpenAt has to come first, since Shown, FieldTexts and Type all reach
// through Dialog(). Renders go to a test plug-in copied into a temporary folder, whose log tells
// whether one began. A failed ASSERT inside a steps function leaves only that function, so
// variables such as visibleAfter start at a value that fails the later check.
class ExportProgram : public EditorProgram {
 public:
  // This name hides the base's template of the same name, so the call has to be qualified. The
  // result is null when the canvas is absent or of another type.
  CExportRenderDialog* Dialog() { return EditorProgram::Dialog<CExportRenderDialog>(kWordExportRender); }
  // The render size set, then the 'drnd' command.
  CExportRenderDialog* OpenAt(CDocWindow& w, QPoint renderSize) {
    // The size is set before the command because the dialog loads it on opening; in the other
    // order it would come up with the previous size.
    w.SetDocumentSize({renderSize.x, renderSize.y}, renderSize);
    appl.Controller().DoCommand(MakeFourCC("drnd"));
    return Dialog();
  }
  std::string Shown(const char* element) {
    CElement* e = nullptr;
    Dialog()->FindByName(element, &e);
    auto* text = dynamic_cast<CTxElement*>(e);
    return text ? text->ShownText() : std::string("<none>");
  }
  // The texts come in the set's field order: width, height, dpi, width in inches, height in
  // inches. Tests rely on that order, taking Field(1) for "size y" and FieldTexts()[0] for the
  // width.
  std::vector<std::string> FieldTexts() {
    std::vector<std::string> out;
    CTextFieldSet& set = Dialog()->Fields();
    for (int32_t i = 0; i < set.Count(); ++i) out.emplace_back(set.Field(i)->GetText());
    return out;
  }
  int32_t Beeps() { return headless->Beeps(); }
  // The field shows the typed text, and its notices (typed, then left) hand the dialog the number.
  void Type(const char* name, double value) {
    CElement* e = nullptr;
    Dialog()->FindByName(name, &e);
    char text[32];
    // %g keeps up to six significant digits, so 70000 and 2.5 are written plainly, but 1000000
    // would come out as 1e+06.
    std::snprintf(text, sizeof text, "%g", value);
    if (CEditField* field = ElementEditField(e)) field->SetText(text);
    // The update comes after SetText so that the dialog's rewriting of the fields has the last
    // word. In the other order a typed 70000 would cover the held 65535.
    Dialog()->UpdateField(name, value, true);
  }
};

using ExportTexts = std::vector<std::string>;

TEST(ExportRenderDialog, TheCommandLoadsTheRenderSizeAndComesUp) {
  ExportProgram p;
  bool visible = false;
  int32_t levelBefore = -1, level = -1;
  ExportTexts fields;
  std::string title, ratio, memory;
  p.RunEditors([&](CDocWindow& w) {
    levelBefore = p.Level();
    CExportRenderDialog* d = p.OpenAt(w, {640, 480});
    ASSERT_NE(d, nullptr);
    visible = d->Visible();
    level = p.Level();
    fields = p.FieldTexts();
    title = p.Shown("doc title");
    ratio = p.Shown("info text 1");
    memory = p.Shown("info text 2");
    d->EndModal();
  });
  EXPECT_TRUE(visible);
  EXPECT_EQ(level, levelBefore + 1);
  // At 72 dpi, 640 / 72 gives 8.89 inches and 480 / 72 gives 6.67. The memory is 640 x 480 x 4
  // bytes, or 1228800, shown below as 1.23 MB in units of a million.
  EXPECT_EQ(fields, (ExportTexts{"640", "480", "72", "8.89", "6.67"}));
  EXPECT_FALSE(title.empty());
  EXPECT_EQ(ratio, "Aspect ratio 4:3");
  EXPECT_EQ(memory, "Memory needed: 1.23 MB");
}

// The ratio is made whole by the smallest multiplier up to 99; none makes it the ratio truncated
// to 1.
TEST(ExportRenderDialog, TheAspectRatioIsShownInWholeNumbers) {
  // 1920 / 1080 is 1.7778, first whole at 9 as 16:9, and 300 / 500 is 0.6, first whole at 5 as
  // 3:5. 1000 / 997 is about 1.003, still 99.3 at the last multiplier, so it gets the same text as
  // a true square.
  const std::pair<QPoint, const char*> cases[] = {
      {{640, 480}, "Aspect ratio 4:3"},  {{1920, 1080}, "Aspect ratio 16:9"},
      {{1000, 997}, "Aspect ratio 1:1"}, {{300, 500}, "Aspect ratio 3:5"},
      {{100, 100}, "Aspect ratio 1:1"},
  };
  for (const auto& c : cases) {
    const QPoint size = c.first;
    const char* const expected = c.second;
    ExportProgram p;
    std::string shown;
    p.RunEditors([&](CDocWindow& w) {
      CExportRenderDialog* d = p.OpenAt(w, size);
      ASSERT_NE(d, nullptr);
      shown = p.Shown("info text 1");
      d->EndModal();
    });
    EXPECT_EQ(shown, expected) << size.x << " x " << size.y;
  }
}

TEST(ExportRenderDialog, MemoryIsShownInTheUnitThatFitsIt) {
  struct Row {
    uint64_t bytes;
    const char* number;
    int32_t unit;
  };
  // The unit number falls as the size grows: 4 for single bytes, 3 for thousands, 2 for millions,
  // 1 for thousands of millions. A limit belongs to the smaller unit, so 10000 stays in bytes
  // while 10001 becomes "10 ", and 1000000 is "1000 " while 1000001 is "1.00 ". Only the two
  // larger units carry decimals. The number keeps a trailing space for the unit's word.
  const Row rows[] = {
      {640ull * 480 * 4, "1.23 ", 2},
      {100ull * 100 * 4, "40 ", 3},
      {50ull * 50 * 4, "10000 ", 4},
      {10001, "10 ", 3},
      {1000000, "1000 ", 3},
      {1000001, "1.00 ", 2},
      {1000000000, "1000.00 ", 2},
      {1000000001, "1.00 ", 1},
      {65535ull * 65535 * 4, "17.18 ", 1},
      {0, "0 ", 4},
  };
  for (const Row& row : rows) {
    const CExportRenderDialog::MemoryText m = CExportRenderDialog::FormatMemory(row.bytes);
    EXPECT_EQ(m.number, row.number) << row.bytes;
    EXPECT_EQ(m.unit, row.unit) << row.bytes;
  }
}

// Typed values from 640 x 480 at 72 dpi: each keeps the ratio, a value out of its range is held
// to it (and the other side too), every field is rewritten and a beep sounds.
TEST(ExportRenderDialog, TypedValuesKeepTheRatioAndTheirLimits) {
  struct Row {
    const char* what;
    std::vector<std::pair<const char*, double>> typed;
    int32_t width, height, dpi;
    bool beep;
    ExportTexts fields;
  };
  // 70000 wide is held to 65535, and 65535 x 3 / 4 is 49151.25, cut to 49151. 0 wide is held to 1,
  // where the height of 0.75 is held to 1 as well. 10000 inches is held to 9999 with 7499.25
  // beside it; at 72 dpi both sides pass the pixel limit and both stop at 65535, so there only the
  // inch fields still show 4:3.
  const Row rows[] = {
      {"0 wide", {{"size x", 0}}, 1, 1, 72, true, {"1", "1", "72", "0.01", "0.01"}},
      {"70000 wide",
       {{"size x", 70000}},
       65535,
       49151,
       72,
       true,
       {"65535", "49151", "72", "910.21", "682.65"}},
      {"800 wide", {{"size x", 800}}, 800, 600, 72, false, {"800", "600", "72", "11.11", "8.33"}},
      {"300 high", {{"size y", 300}}, 400, 300, 72, false, {"400", "300", "72", "5.56", "4.17"}},
      // The width the ratio asks for would be 87380: it is held, the height follows it back.
      {"70000 high",
       {{"size y", 70000}},
       65535,
       49151,
       72,
       true,
       {"65535", "49151", "72", "910.21", "682.65"}},
      {"0 dpi", {{"dpi", 0}}, 640, 480, 1, true, {"640", "480", "1", "640", "480"}},
      {"2.5 in at 200 dpi",
       {{"dpi", 200}, {"outsize x", 2.5}},
       500,
       375,
       200,
       false,
       {"500", "375", "200", "2.5", "1.88"}},
      {"3 in high", {{"outsize y", 3}}, 288, 216, 72, false, {"288", "216", "72", "4", "3"}},
      {"10000 in",
       {{"outsize x", 10000}},
       65535,
       65535,
       72,
       true,
       {"65535", "65535", "72", "9999", "7499.25"}},
  };
  for (const Row& row : rows) {
    ExportProgram p;
    int32_t width = 0, height = 0, dpi = 0, beeps = 0;
    ExportTexts fields;
    p.RunEditors([&](CDocWindow& w) {
      CExportRenderDialog* d = p.OpenAt(w, {640, 480});
      ASSERT_NE(d, nullptr);
      // All entries but the last are preparation, such as the 200 dpi before the 2.5 inches (2.5 x
      // 200 = 500 pixels). Beeps are counted around the last entry alone, so the preparation
      // cannot add to them.
      for (size_t i = 0; i + 1 < row.typed.size(); ++i) p.Type(row.typed[i].first, row.typed[i].second);
      const int32_t before = p.Beeps();
      p.Type(row.typed.back().first, row.typed.back().second);
      beeps = p.Beeps() - before;
      width = d->Width();
      height = d->Height();
      dpi = d->Dpi();
      fields = p.FieldTexts();
      d->EndModal();
    });
    EXPECT_EQ(width, row.width) << row.what;
    EXPECT_EQ(height, row.height) << row.what;
    EXPECT_EQ(dpi, row.dpi) << row.what;
    EXPECT_EQ(beeps > 0, row.beep) << row.what;
    EXPECT_EQ(fields, row.fields) << row.what;
  }
}

// The largest picture needs more than 32 bits can count.
TEST(ExportRenderDialog, TheLargestPictureShowsItsMemoryInGigabytes) {
  ExportProgram p;
  uint64_t bytes = 0;
  std::string memory;
  p.RunEditors([&](CDocWindow& w) {
    CExportRenderDialog* d = p.OpenAt(w, {100, 100});
    ASSERT_NE(d, nullptr);
    // The document is square, so one typed width brings both sides to 65535. The product with 4
    // bytes is 17179344900, about four times what an unsigned 32-bit count holds.
    d->UpdateField("size x", 65535, true);
    bytes = d->Bytes();
    memory = p.Shown("info text 2");
    d->EndModal();
  });
  EXPECT_EQ(bytes, 65535ull * 65535ull * 4ull);
  EXPECT_EQ(memory, "Memory needed: 17.18 GB");
}

// Keys typed into "size y" reach the dialog as the field's notices.
TEST(ExportRenderDialog, KeysTypedIntoAFieldUpdateTheOtherSide) {
  ExportProgram p;
  int32_t width = 0, height = 0;
  p.RunEditors(
      [&](CDocWindow& w) {
        CExportRenderDialog* d = p.OpenAt(w, {640, 480});
        ASSERT_NE(d, nullptr);
        // The scripted waits add up to 120 ms, well inside the 600 ms the program is given. A
        // longer script needs a larger figure, or the program stops before the last step reads its
        // values.
        CScriptDriver s = p.Script();
        s.PressAt(*d, "size y").WaitMs(20).Release().WaitMs(20);
        // The press gives the field the keyboard, and selecting all makes the first key replace
        // the old 480. Without it the digits would join the old text instead of making 300.
        s.Then([d](CConsole&) { d->Fields().Field(1)->SetSelection(0, CEditField::kSelectAll); });
        s.Key('3', '3').WaitMs(20).Key('0', '0').WaitMs(20).Key('0', '0').WaitMs(40);
        // d is captured by value because it is a local of the steps function, which may have
        // returned when this step runs. The variables captured by reference belong to the test and
        // outlive the run.
        s.Then([&, d](CConsole&) {
          width = d->Width();
          height = d->Height();
          d->EndModal();
        });
      },
      600);
  EXPECT_EQ(height, 300);
  EXPECT_EQ(width, 400);
}

// The check toggles only when the button is released over it.
TEST(ExportRenderDialog, TheRotateCheckTogglesOnlyWhenReleasedInside) {
  struct Row {
    const char* what;
    int32_t moveX;
    bool rotate;
  };
  for (const Row& row : {Row{"released inside", 0, true}, Row{"released outside", 260, false}}) {
    ExportProgram p;
    // Starts as the opposite of the expected answer, so a script that never reaches its last step
    // fails in both rows.
    bool rotate = !row.rotate;
    p.RunEditors(
        [&](CDocWindow& w) {
          CExportRenderDialog* d = p.OpenAt(w, {640, 480});
          ASSERT_NE(d, nullptr);
          CScriptDriver s = p.Script();
          // The button stays down during the move, so the 260 pixel row presses on the check and
          // releases away from it.
          s.PressAt(*d, "auto rotate check").WaitMs(60).MoveBy(row.moveX, 0).WaitMs(60).Release().WaitMs(60);
          s.Then([&, d](CConsole&) {
            rotate = d->Rotate();
            d->EndModal();
          });
        },
        600);
    EXPECT_EQ(rotate, row.rotate) << row.what;
  }
}

// Copies one plug-in into a folder of its own and sets the modes outright, so the umask has no say
// in them. The plug-in's log is read from this same folder, so it holds only this run's lines. The
// DocTempFolder must outlive both the run and the reading of the log.
std::string ExportPluginFolder(const DocTempFolder& folder, const std::string& file) {
  const std::string dir = folder.Path() + "/plugins";
  std::filesystem::create_directory(dir);
  chmod(dir.c_str(), 0755);
  const std::string name = std::filesystem::path(file).filename().string();
  std::filesystem::copy_file(file, dir + "/" + name);
  chmod((dir + "/" + name).c_str(), 0755);
  return dir;
}

std::vector<std::string> ExportLogLines(const std::string& file, const std::string& prefix) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  return lines;
}

// "ok" closes the dialog and renders the typed size, turned when asked, at the typed resolution.
TEST(ExportRenderDialog, OkRendersTheTypedSizeRotationAndResolution) {
  for (const bool rotate : {false, true}) {
    ExportProgram p;
    DocTempFolder folder;
    const std::string plugins =
        ExportPluginFolder(folder, std::string(TARNVALE_TEST_PLUGINS) + "/imagewriter.tni");
    bool visibleAfter = true;
    p.RunEditors(
        [&](CDocWindow& w) {
          w.SetPluginFolders({plugins});
          CExportRenderDialog* d = p.OpenAt(w, {640, 480});
          ASSERT_NE(d, nullptr);
          // The height follows the width at 4:3, so 48 gives 48x36 and the turned render must
          // begin as 36x48. The small size also keeps the render short.
          d->UpdateField("size x", 48, true);
          d->UpdateField("dpi", 200, true);
          if (rotate) {
            CElementMessage check(CElementMessage::kUsed, "auto rotate check", nullptr,
                                  CExportRenderDialog::kCanvasName, 0);
            d->HandleElementMessage(check);
          }
          // The path is queued before "ok", because accepting the dialog leads on to the request
          // for an output file.
          p.headless->QueuePath(folder.Path() + "/picture.abc");
          CElementMessage ok(CElementMessage::kUsed, "ok", nullptr, CExportRenderDialog::kCanvasName, 0);
          d->HandleElementMessage(ok);
          visibleAfter = d->Visible();
        },
        300);
    EXPECT_FALSE(visibleAfter);
    const auto begins = ExportLogLines(plugins + "/imagewriter.log", "begin");
    ASSERT_EQ(begins.size(), 1u) << rotate;
    EXPECT_NE(begins[0].find("dpi 200.0"), std::string::npos) << begins[0];
    EXPECT_NE(begins[0].find(rotate ? "size 36x48" : "size 48x36"), std::string::npos) << begins[0];
  }
}

// The dialog takes sides up to 65535, a render no more than a document's largest picture: the
// dialog says that rule under the memory before any render, a size beyond it is said to be too
// large there, and "ok" on it beeps and keeps the dialog up with the typed size, rendering
// nothing and asking for no file.
TEST(ExportRenderDialog, ASizeTooLargeToRenderIsSaidBeforeTheRenderAndOkKeepsTheDialog) {
  struct Row {
    const char* what;
    double width;  // typed from 640 x 480, the height following at 4:3
    const char* kept;
    bool fits;
  };
  // At 4:3 these widths give 10000 x 7500, 12000 x 9000, 16400 x 12300 and 65535 x 49151. Only the
  // first is within 100 million pixels.
  const Row rows[] = {
      {"75 million pixels", 10000, "10000", true},
      {"108 million pixels", 12000, "12000", false},
      {"a side past 16384", 16400, "16400", false},
      {"held to 65535 wide", 99999, "65535", false},
  };
  const std::string side = std::to_string(CDocSettings::kMaxSide);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ExportProgram p;
    DocTempFolder folder;
    const std::string plugins =
        ExportPluginFolder(folder, std::string(TARNVALE_TEST_PLUGINS) + "/imagewriter.tni");
    std::string limit, width;
    bool visibleAfter = false;
    int32_t beeps = -1;
    size_t told = 1;
    p.RunEditors(
        [&](CDocWindow& w) {
          w.SetPluginFolders({plugins});
          CExportRenderDialog* d = p.OpenAt(w, {640, 480});
          ASSERT_NE(d, nullptr);
          p.Type("size x", row.width);
          limit = p.Shown("size limit");
          // A size that fits needs only its text checked; "ok" here would go on to render 75
          // million pixels.
          if (row.fits) {
            d->EndModal();
            return;
          }
          // A file name is waiting even though none should be asked for, so a render started by
          // mistake could go ahead and leave its "begin" line in the log.
          p.headless->QueuePath(folder.Path() + "/picture.abc");
          // Counted after the typing, since a width held to its limit beeps by itself and would
          // hide whether "ok" beeped once.
          const int32_t before = p.Beeps();
          const size_t toldBefore = p.appl.Loop().Told().size();
          CElementMessage ok(CElementMessage::kUsed, "ok", nullptr, CExportRenderDialog::kCanvasName, 0);
          d->HandleElementMessage(ok);
          visibleAfter = d->Visible();
          beeps = p.Beeps() - before;
          told = p.appl.Loop().Told().size() - toldBefore;
          width = p.FieldTexts()[0];
          d->EndModal();
        },
        300);
    EXPECT_NE(limit.find(side + " pixels a side"), std::string::npos) << limit;
    EXPECT_NE(limit.find("100 million"), std::string::npos) << limit;
    // The rule is part of the text in every row; only the leading "Too large" tells the two cases
    // apart.
    EXPECT_EQ(limit.rfind("Too large", 0) == 0, !row.fits) << limit;
    // Rows that fit never pressed "ok", so the remaining variables still hold their starting
    // values.
    if (row.fits) continue;
    EXPECT_TRUE(visibleAfter) << "the dialog closed";
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(told, 0u) << "a message instead of the dialog's own words";
    EXPECT_EQ(width, row.kept);
    EXPECT_TRUE(ExportLogLines(plugins + "/imagewriter.log", "begin").empty()) << "a render began";
  }
}

// A render that fails is told; "cancel" renders nothing.
TEST(ExportRenderDialog, AFailedRenderIsToldAndCancelRendersNothing) {
  struct Row {
    const char* button;
    const char* plugin;
    bool told;
    bool begun;
  };
  // begun means that the plug-in was reached at all: its log has a "begin" or a "refused" line.
  // Cancelling must leave neither.
  const Row rows[] = {{"ok", "refusebegin.tni", true, true}, {"cancel", "imagewriter.tni", false, false}};
  for (const Row& row : rows) {
    ExportProgram p;
    DocTempFolder folder;
    const std::string plugins =
        ExportPluginFolder(folder, std::string(TARNVALE_TEST_PLUGINS) + "/" + row.plugin);
    size_t told = 0;
    p.RunEditors([&](CDocWindow& w) {
      w.SetPluginFolders({plugins});
      CExportRenderDialog* d = p.OpenAt(w, {32, 24});
      ASSERT_NE(d, nullptr);
      p.headless->QueuePath(folder.Path() + "/picture.qrs");
      const size_t before = p.appl.Loop().Told().size();
      CElementMessage m(CElementMessage::kUsed, row.button, nullptr, CExportRenderDialog::kCanvasName, 0);
      d->HandleElementMessage(m);
      // Read as soon as the message has been handled, so the failure has to be told by then.
      told = p.appl.Loop().Told().size() - before;
    });
    EXPECT_EQ(told > 0, row.told) << row.button;
    // The log takes the plug-in's name without its extension: refusebegin.tni writes
    // refusebegin.log.
    const std::string log = plugins + "/" + std::filesystem::path(row.plugin).stem().string() + ".log";
    EXPECT_EQ(!ExportLogLines(log, "begin").empty() || !ExportLogLines(log, "refused").empty(), row.begun)
        << row.button;
  }
}

}  // namespace
