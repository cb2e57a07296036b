// Open, merge, revert and save in the document window, headless with scripted file dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "DocWindowFixture.h"
#include "app/CElementMessage.h"
#include "app/CUIController.h"
#include "docwindow/CDocWindowPeers.h"
#include "files/CPrefsFile.h"
#include "files/documents/SceneDocument.h"
#include "materials/C3dBaseMaterial.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dPlane.h"
#include "objects/C3dSunLight.h"
#include "quorl/CFile.h"
#include "quorl/CFileSp.h"
#include "quorl/ByteOrder.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CRunLoop.h"
#include "quorl/QuorlResults.h"
#include "terrain/C3dHeightField.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/CDocumentModel.h"
#include "scene/CElementTable.h"

namespace {

std::vector<C3dElement*> FileTestElements(CDocWindow& w) {
  std::vector<C3dElement*> out;
  CElementTable& table = w.Model().Elements();
  for (uint32_t i = 0; i < table.Count(); ++i) {
    C3dElement* e = nullptr;
    if (table.ElementAt(i, e) == 0 && e) out.push_back(e);
  }
  return out;
}

std::vector<std::string> FileTestNames(CDocWindow& w) {
  std::vector<std::string> out;
  for (C3dElement* e : FileTestElements(w)) out.emplace_back(e->Name() ? e->Name() : "");
  return out;
}

int FileTestCount(CDocWindow& w, const std::string& name) {
  int n = 0;
  for (const std::string& s : FileTestNames(w)) n += s == name;
  return n;
}

// Takes the ground plane out of the document (the tables first, since they point at it): an edit
// of no standing object, which the window keeps no pointer to.
void FileTestDeletePlane(CDocWindow& w) {
  for (C3dElement* e : FileTestElements(w))
    if (e->GetFamily() == C3dObject::kFamily && e->GetKind() == C3dPlane::kKind) {
      w.Model().Selection().Remove(0, w.Model().Selection().Count());
      w.CameraTable().Clear();
      w.LightTable().Clear();
      w.ObjectTable().Clear();
      w.Model().Elements().Remove(e, true, false);
      w.RebuildObjectLists(true);
      return;
    }
}

C3dElement* FileTestFind(CDocWindow& w, const char* name) {
  for (C3dElement* e : FileTestElements(w))
    if (e->Name() && std::string(e->Name()) == name) return e;
  return nullptr;
}

// Rewrites a saved document without the named elements.
void FileTestStrip(const std::string& path, std::vector<std::string> names) {
  CDocumentModel model;
  CDocSettings settings;
  ASSERT_EQ(SceneDocument::Open(model, settings, path, 0), 0);
  CElementTable& table = model.Elements();
  for (uint32_t i = table.Count(); i-- > 0;) {
    C3dElement* e = nullptr;
    if (table.ElementAt(i, e) != 0 || !e || !e->Name()) continue;
    for (const std::string& name : names)
      if (name == e->Name()) {
        table.Remove(e, true, false);
        break;
      }
  }
  ASSERT_EQ(SceneDocument::Save(model, settings, path), 0);
}

std::string FileTestBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Everything a failed open, merge or revert must leave as it was.
struct FileTestState {
  std::vector<C3dElement*> elements;
  std::vector<std::string> names;
  std::vector<C3dBaseCamera*> cameras;
  C3dBaseSky* sky = nullptr;
  C3dSunLight* sun = nullptr;
  C3dBaseCamera* view = nullptr;
  std::string title, path;
  QPoint document{}, render{};
  uint32_t changed = 0;
  uint32_t objects = 0;

  static FileTestState Of(CDocWindow& w) {
    FileTestState s;
    s.elements = FileTestElements(w);
    s.names = FileTestNames(w);
    for (int32_t i = 0; i < CDocWindow::kCameraCount; ++i) s.cameras.push_back(w.Camera(i));
    s.sky = w.Sky();
    s.sun = w.Sun();
    s.view = w.ViewCamera();
    s.title = w.Title();
    s.path = w.FilePath();
    s.document = w.DocumentSize();
    s.render = w.RenderSize();
    s.changed = w.DocumentFlags() & kDocChanged;
    s.objects = w.ObjectTable().Count();
    return s;
  }
};

void ExpectSameState(const FileTestState& a, const FileTestState& b, const std::string& what) {
  EXPECT_EQ(a.elements, b.elements) << what;
  EXPECT_EQ(a.names, b.names) << what;
  EXPECT_EQ(a.cameras, b.cameras) << what;
  EXPECT_EQ(a.sky, b.sky) << what;
  EXPECT_EQ(a.sun, b.sun) << what;
  EXPECT_EQ(a.view, b.view) << what;
  EXPECT_EQ(a.title, b.title) << what;
  EXPECT_EQ(a.path, b.path) << what;
  EXPECT_EQ(a.document, b.document) << what;
  EXPECT_EQ(a.render, b.render) << what;
  EXPECT_EQ(a.changed, b.changed) << what;
  EXPECT_EQ(a.objects, b.objects) << what;
}

class FileTestPeers final : public CDocWindowPeers {
 public:
  void ClearRenderButtonHighlight() override {}
  int32_t ShowRenderReport(const CDocSettings&, const CRenderStats&) override { return 0; }
  void ShowHelpLine(const CElementMessage&) override {}
  void SyncViewControls(const C3dBaseCamera*) override {}
};

struct FileTestFolder {
  std::string Path(const std::string& name) const { return folder.Path() + "/" + name; }
  void ImageWithScene(bool on) {
    CPrefsFile prefs;
    prefs.SetWord(CPrefsFile::kImageWithScene, on ? 1 : 0);
    ASSERT_TRUE(prefs.Write());
  }
  DocTempFolder folder;
};

// Renders the document's picture at a small size, as the render buttons do: the picture that
// "image with scene" keeps beside a saved document.
void FileTestRender(CDocWindow& w) {
  ASSERT_EQ(w.SetDocumentSize(w.DocumentSize(), QPoint{32, 24}), 0);
  CElementMessage press(CElementMessage::kUsed, "clear & render button", nullptr, "doc window",
                        CElementMessage::kBroadcast);
  w.HandleElementMessage(press);
  ASSERT_EQ(w.RenderPass(), 0);
}

class DocFile : public DocWindowTest {
 protected:
  std::string Path(const std::string& name) const { return folder_.Path() + "/" + name; }
  // Saves the document under the path through the scripted dialog.
  int32_t SaveAs(CDocWindow& w, const std::string& path) {
    headless->QueuePath(path);
    return w.Save(true);
  }
  void ImageWithScene(bool on) {
    CPrefsFile prefs;
    prefs.SetWord(CPrefsFile::kImageWithScene, on ? 1 : 0);
    ASSERT_TRUE(prefs.Write());
  }
  // What a save that may ask before replacing a file left: its result, the file at `path` before
  // and after it, whether the document stayed changed, whether a queued answer was left untaken.
  struct SaveSeen {
    int32_t result = -1;
    std::string before, after;
    uint32_t changed = 0;
    int32_t answersLeft = -1;
  };
  // Marks the document changed, queues the question's answer (1 replace, 0 cancel; -1 none: the
  // question is declined), saves by `save` and sees what it left at `path`.
  SaveSeen SaveAnswering(CDocWindow& w, const std::string& path, int32_t answer,
                         const std::function<int32_t()>& save) {
    auto bytes = [&] { return std::filesystem::exists(path) ? FileTestBytes(path) : std::string(); };
    SaveSeen s;
    s.before = bytes();
    w.SetDocumentFlags(w.DocumentFlags() | kDocChanged);
    if (answer >= 0) headless->QueueAnswer(answer);
    s.result = save();
    s.after = bytes();
    s.changed = w.DocumentFlags() & kDocChanged;
    int32_t left = 0;
    s.answersLeft = headless->TakeScriptedAnswer(left) ? 1 : 0;
    return s;
  }
  // A save that replaced the file (with other bytes, when `rewritten`) and left the document
  // saved, or one that kept the file as it was and the document unsaved. Either way the question
  // took the queued answer exactly when one was queued for it.
  static void ExpectReplacedOrKept(const SaveSeen& s, bool replaced, bool rewritten) {
    EXPECT_EQ(s.answersLeft, 0) << "the save asked exactly when a file was in the way";
    if (replaced) {
      EXPECT_EQ(s.result, 0);
      EXPECT_EQ(s.changed, 0u) << "the document is saved";
      EXPECT_FALSE(s.after.empty());
      if (rewritten) {
        EXPECT_TRUE(s.after != s.before) << "the document was written over the file";
      }
    } else {
      EXPECT_EQ(s.result, kResultCancelled);
      EXPECT_TRUE(s.after == s.before) << "the file already there is kept";
      EXPECT_NE(s.changed, 0u) << "the document stays unsaved";
    }
  }
  DocTempFolder folder_;
};

TEST_F(DocFile, SaveGivesTheNameTheDocumentExtension) {
  struct Case {
    const char* typed;
    const char* saved;
  } cases[] = {{"scene.txt", "scene.tn3"}, {"my.dir/scene", "my.dir/scene.tn3"}, {"plain", "plain.tn3"}};
  std::filesystem::create_directory(Path("my.dir"));
  std::vector<int32_t> results;
  std::vector<std::string> paths, titles;
  std::vector<uint32_t> changed;
  RunWithWindow([&](CDocWindow& w) {
    FileTestRender(w);
    for (const Case& c : cases) {
      w.SetDocumentFlags(w.DocumentFlags() | kDocChanged);
      results.push_back(SaveAs(w, Path(c.typed)));
      paths.push_back(w.FilePath());
      titles.push_back(w.Title());
      changed.push_back(w.DocumentFlags() & kDocChanged);
    }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  ASSERT_EQ(results.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string expected = Path(cases[i].saved);
    EXPECT_EQ(results[i], 0) << cases[i].typed;
    EXPECT_EQ(paths[i], expected);
    EXPECT_TRUE(std::filesystem::exists(expected)) << expected;
    EXPECT_EQ(changed[i], 0u) << "a saved document is unchanged";
    // Without a preferences file the rendered picture goes beside the document.
    EXPECT_TRUE(std::filesystem::exists(expected.substr(0, expected.size() - 4) + ".bmp")) << expected;
  }
  EXPECT_EQ(titles[0], "scene");
  EXPECT_FALSE(std::filesystem::exists(Path("scene.txt")));
}

TEST_F(DocFile, SaveCancelledWritesNothingAndSaveWithAFileDoesNotAsk) {
  int32_t cancelled = 0, again = -1;
  std::string pathAfterCancel;
  RunWithWindow([&](CDocWindow& w) {
    headless->QueuePath("");
    cancelled = w.Save(false);
    pathAfterCancel = w.FilePath();
    ASSERT_EQ(SaveAs(w, Path("a.tn3")), 0);
    std::filesystem::remove(Path("a.tn3"));
    again = w.Save(false);  // no path queued: a dialog would cancel
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(cancelled, 24);
  EXPECT_EQ(pathAfterCancel, "");
  EXPECT_EQ(again, 0);
  EXPECT_TRUE(std::filesystem::exists(Path("a.tn3")));
}

TEST_F(DocFile, AFailedWriteKeepsTheOldFileAndTheDocumentChanged) {
  int32_t result = 0;
  std::string before, after;
  uint32_t changed = 0;
  RunWithWindow([&](CDocWindow& w) {
    ASSERT_EQ(SaveAs(w, Path("keep.tn3")), 0);
    before = FileTestBytes(Path("keep.tn3"));
    FileTestDeletePlane(w);
    w.SetDocumentFlags(w.DocumentFlags() | kDocChanged);
    CFile::FailWritesAfter(0);
    result = w.Save(false);
    CFile::FailWritesAfter(-1);
    after = FileTestBytes(Path("keep.tn3"));
    changed = w.DocumentFlags() & kDocChanged;
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_NE(result, 0);
  EXPECT_EQ(before, after) << "the previous document is intact";
  EXPECT_NE(changed, 0u);
}

// The question before replacing a file another program wrote takes a Return (typed ahead behind
// Ctrl+O, say) as Cancel: that program's version stays and the document stays unsaved.
TEST_F(DocFile, AReturnAtTheOtherProgramsFileQuestionKeepsBoth) {
  std::string other, after;
  int32_t result = -1;
  uint32_t changed = 0;
  RunWithWindow([&](CDocWindow& w) {
    const std::string path = Path("shared.tn3");
    ASSERT_EQ(SaveAs(w, path), 0);
    FileTestStrip(path, {"sunlight"});
    other = FileTestBytes(path);
    w.SetDocumentFlags(w.DocumentFlags() | kDocChanged);
    CEvent key;
    key.kind = CEvent::kKeyDown;
    key.key = kVkReturn;
    appl.Console().Post(key);
    result = w.Save(false);
    appl.Console().FlushQueue();
    after = FileTestBytes(path);
    changed = w.DocumentFlags() & kDocChanged;
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(result, kResultCancelled);
  EXPECT_TRUE(after == other) << "the other program's file is kept";
  EXPECT_NE(changed, 0u);
}

// The save gives its file the document ending: a name with another ending ("v1.2", ".TN3") or a
// document opened from a file of another ending is written under a name nobody chose. When a file
// of that name is already there, the save asks before replacing it: no answer keeps the file as
// it was and the document changed; Replace writes it. A name of its own is written without a word.
TEST_F(DocFile, ASaveAsksBeforeReplacingAFileTheEndingLeadsTo) {
  struct Case {
    const char* what;
    const char* chosen;   // the name given to Save As, or the file the document was opened from
    bool saveAs;          // Save As with `chosen`; else Ctrl+S of a document opened from `chosen`
    const char* written;  // where the save writes
    bool alreadyThere;    // another scene is there before the save
    int32_t answer;       // 1 replace; -1 none queued (the question is declined)
    bool replaced;
  } cases[] = {
      {"a dot in the name", "Tal v1.2", true, "Tal v1.tn3", true, -1, false},
      {"an upper-case ending", "x.TN3", true, "x.tn3", true, -1, false},
      {"an upper-case ending, replaced", "y.TN3", true, "y.tn3", true, 1, true},
      {"opened from a file of another ending", "older.keep", false, "older.tn3", true, -1, false},
      {"a name of its own", "fresh.2", true, "fresh.tn3", false, -1, true},
  };
  std::vector<SaveSeen> seen(std::size(cases));
  RunWithWindow([&](CDocWindow& w) {
    for (size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      const std::string written = Path(c.written);
      if (!c.saveAs) {
        // A scene document under a name of another ending, opened as such.
        ASSERT_EQ(SaveAs(w, Path("source.tn3")), 0);
        std::filesystem::copy_file(Path("source.tn3"), Path(c.chosen));
        CFileSp spec(Path(c.chosen));
        ASSERT_EQ(w.OpenDocument(false, &spec, false), 0);
      }
      if (c.alreadyThere) {
        // Another scene, the same without its sun.
        ASSERT_EQ(SaveAs(w, Path("other.tn3")), 0);
        FileTestStrip(Path("other.tn3"), {"sunlight"});
        std::filesystem::copy_file(Path("other.tn3"), written);
        if (!c.saveAs) {
          CFileSp spec(Path(c.chosen));
          ASSERT_EQ(w.OpenDocument(false, &spec, false), 0);
        }
      }
      seen[i] = SaveAnswering(w, written, c.answer,
                              [&] { return c.saveAs ? SaveAs(w, Path(c.chosen)) : w.Save(false); });
    }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    ExpectReplacedOrKept(seen[i], cases[i].replaced, true);
  }
}

// Another copy saved over the document's file after this one opened it: a save asks before it
// replaces that file. Cancel keeps both (the file as the other copy wrote it, this document
// changed and open); Replace writes this document. A file as this copy left it is saved without
// a word, and Save As asks nothing more than its dialog does.
TEST_F(DocFile, ASaveAsksBeforeReplacingAFileSomeoneElseWrote) {
  struct Case {
    const char* what;
    bool writtenByOther;
    int32_t answer;  // the question's scripted answer: 1 replace, 0 cancel; -1 none queued
    bool replaced;
  } cases[] = {{"nobody else wrote it", false, -1, true},
               {"written by another copy, cancelled", true, 0, false},
               {"written by another copy, replaced", true, 1, true}};
  std::vector<SaveSeen> seen(std::size(cases));
  RunWithWindow([&](CDocWindow& w) {
    for (size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      const std::string path = Path("shared" + std::to_string(i) + ".tn3");
      ASSERT_EQ(SaveAs(w, path), 0);
      if (c.writtenByOther) {
        // The other copy's save: the same document without its sun, swapped in whole.
        FileTestStrip(path, {"sunlight"});
      }
      seen[i] = SaveAnswering(w, path, c.answer, [&] { return w.Save(false); });
    }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    // Saved over its own file, the document may write the same bytes again.
    ExpectReplacedOrKept(seen[i], cases[i].replaced, cases[i].writtenByOther);
  }
}

// Opens and merges that fail or are cancelled through the file dialog leave no modal level raised
// behind them: the palettes' buttons (which answer only at the window's level) keep answering.
TEST_F(DocFile, FailedAndCancelledOpensLeaveNoModalLevelRaised) {
  struct Case {
    const char* what;
    const char* file;  // "" cancels the dialog
    bool merge;
  } cases[] = {{"open garbage", "garbage.tn3", false},        {"open a cut document", "cut.tn3", false},
               {"open a missing file", "missing.tn3", false}, {"open cancelled", "", false},
               {"merge garbage", "garbage.tn3", true},        {"merge cancelled", "", true}};
  {
    std::ofstream garbage(Path("garbage.tn3"), std::ios::binary);
    for (int i = 0; i < 4096; ++i) garbage.put(char((i * 37 + 11) & 0xFF));
  }
  struct Seen {
    int32_t result, level, modality, depth;
  };
  std::vector<Seen> seen;
  RunWithWindow([&](CDocWindow& w) {
    ASSERT_EQ(SaveAs(w, Path("whole.tn3")), 0);
    const std::string whole = FileTestBytes(Path("whole.tn3"));
    std::ofstream(Path("cut.tn3"), std::ios::binary) << whole.substr(0, whole.size() / 2);
    for (const Case& c : cases) {
      headless->QueuePath(*c.file ? Path(c.file) : std::string());
      const int32_t result = w.OpenDocument(c.merge, nullptr, false);
      seen.push_back({result, w.Function().ModalLevel(), appl.Modality(), appl.Loop().ModalDepth()});
    }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_NE(seen[i].result, 0) << "reported as done";
    EXPECT_EQ(seen[i].level, 0);
    EXPECT_EQ(seen[i].modality, 0);
    EXPECT_EQ(seen[i].depth, 0);
  }
}

TEST_F(DocFile, SavedSettingsWordsReadBack) {
  DocSettingsRecord read;
  CRenderJob::ResumeState resume;
  uint32_t flags = 0;
  RunWithWindow([&](CDocWindow& w) {
    w.Job().resume = {4, 7, 12, 40, 0, 0, 0};
    resume = w.Job().resume;
    w.RenderSettings().options = flags = 0x1234;
    w.Settings().Record().antiAliasing = 2;
    w.Settings().Record().partition = 0;
    w.Settings().Record().report = 5;
    CTimeContext& clock = w.Model().Clock();
    clock.SetFrameRate(24.0);
    clock.SetDuration(8.0, false);
    clock.SetClockTime(2.5, false);
    ASSERT_EQ(SaveAs(w, Path("settings.tn3")), 0);
    CResourceEnv file(CFileSp(Path("settings.tn3")), CFile::kPermRead);
    CDocSettings settings;
    CTimeContext other;
    ASSERT_EQ(settings.ReadEntry(file, other), 0);
    read = settings.Record();
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  const int32_t expected[6] = {resume.blockSize, resume.previousLevelMask, resume.column,
                               resume.row,       resume.antialiasColumn,   resume.antialiasRow};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(read.resume[i], expected[i]) << "word " << 8 + i;
  EXPECT_EQ(read.renderFlags, flags);
  EXPECT_FLOAT_EQ(read.framesPerSecond, 24.0f);
  EXPECT_FLOAT_EQ(read.duration, 8.0f);
  EXPECT_FLOAT_EQ(read.clockTime, 2.5f);
  EXPECT_EQ(read.antiAliasing, 2);
  EXPECT_EQ(read.partition, 0);
  EXPECT_EQ(read.report, 1) << "the report switch is stored as 0 or 1";
}

TEST_F(DocFile, OpenReplacesTheDocumentAndRevertTwiceEqualsOneOpen) {
  std::vector<std::string> saved, opened, reverted1, reverted2;
  int32_t open = -1, revert1 = -1, revert2 = -1;
  std::string title, path;
  uint32_t changed = 1;
  int32_t resumeBlock = 0;
  RunWithWindow([&](CDocWindow& w) {
    // A render stopped part-way: its picture goes beside the document with its resume state.
    FileTestRender(w);
    w.Job().resume = {2, 3, 0, 0, 0, 0, 0};
    ASSERT_EQ(SaveAs(w, Path("round.tn3")), 0);
    saved = FileTestNames(w);
    FileTestDeletePlane(w);
    ASSERT_NE(FileTestNames(w), saved);
    CFileSp spec(Path("round.tn3"));
    open = w.OpenDocument(false, &spec, false);
    opened = FileTestNames(w);
    title = w.Title();
    path = w.FilePath();
    changed = w.DocumentFlags() & kDocChanged;
    resumeBlock = w.Job().resume.blockSize;
    FileTestDeletePlane(w);
    revert1 = w.Revert(spec);
    reverted1 = FileTestNames(w);
    revert2 = w.Revert(spec);
    reverted2 = FileTestNames(w);
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(open, 0);
  EXPECT_EQ(revert1, 0);
  EXPECT_EQ(revert2, 0);
  // The file keeps skies and suns apart from the objects: the same elements, in its order.
  std::sort(saved.begin(), saved.end());
  std::vector<std::string> sorted = opened;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, saved);
  EXPECT_EQ(reverted1, opened);
  EXPECT_EQ(reverted2, opened);
  EXPECT_EQ(title, "round");
  EXPECT_EQ(path, Path("round.tn3"));
  EXPECT_EQ(changed, 0u);
  EXPECT_EQ(resumeBlock, 2) << "the saved resume state comes back";
}

// A small document whose terrains claim far more samples than its bytes hold is refused by the
// window's open, as by the document reader: the terrains' sides are changed in the saved file
// to ones whose packed samples are one closing run.
TEST(DocFileBudget, ASmallDocumentCannotClaimGigabytesThroughTheWindow) {
  struct Case {
    const char* name;
    int terrains;
    int32_t side;
    bool opens;
  };
  const Case cases[] = {
      {"three of 7000 x 7000, each within the budget, not together", 3, 7000, false},
      {"one of 2000 x 2000", 1, 2000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocProgram run;
    DocTempFolder folder;
    int32_t result = -1;
    uintmax_t bytes = 0;
    FileTestState before, after;
    run.RunWithWindow([&](CDocWindow& w) {
      std::string type;
      uint32_t partOffset = 0;
      for (int t = 0; t < c.terrains; ++t) {
        auto* field = static_cast<C3dHeightField*>(C3dHeightField::CreatePlain());
        std::vector<uint16_t> samples(33 * 33);
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint16_t(i * 2654435761u >> 16);
        ASSERT_EQ(field->HeightMap().SetBytes(samples.data(), uint32_t(samples.size() * 2)), 0);
        field->HeightMap().SetGridSize(33);
        ASSERT_EQ(field->HeightMapChanged(0), 0);
        field->SetName(("Hills " + std::to_string(t)).c_str());
        type = field->GetClassName();
        partOffset = field->C3dObject::GetRecordSize();
        ASSERT_EQ(w.Model().Elements().Add(field), 0);
      }
      ASSERT_EQ(w.RebuildObjectLists(true), 0);
      const std::string path = folder.Path() + "/terrains.tn3";
      run.headless->QueuePath(path);
      ASSERT_EQ(w.Save(true), 0);
      {
        CResourceEnv file(CFileSp(path), CFile::kPermReadWrite);
        ASSERT_TRUE(file.IsValid());
        for (int32_t id : file.ResTypeIds(type.c_str())) {
          std::vector<uint8_t> entry;
          ASSERT_TRUE(file.GetEntryBytes(CResRef(type.c_str(), id), entry));
          ASSERT_GT(entry.size(), partOffset + 260 + 4);
          byteorder::Put(entry.data(), entry.size(), partOffset + 96, Endian::Little, uint32_t(c.side));
          byteorder::Put(entry.data(), entry.size(), partOffset + 104, Endian::Little,
                         uint32_t(MakeFourCC("rle_")));
          byteorder::Put(entry.data(), entry.size(), partOffset + 108, Endian::Little, uint32_t(4));
          byteorder::Put(entry.data(), entry.size(), partOffset + 260, Endian::Little, uint32_t(0));
          ASSERT_TRUE(file.PutEntryBytes(CResRef(type.c_str(), id), entry.data(), uint32_t(entry.size())));
        }
        ASSERT_EQ(file.Save(), 0);
      }
      bytes = std::filesystem::file_size(path);
      before = FileTestState::Of(w);
      CFileSp spec(path);
      result = w.OpenDocument(false, &spec, false);
      after = FileTestState::Of(w);
    });
    ASSERT_EQ(run.runResult, 0) << run.appl.StartUpFailure();
    EXPECT_LT(bytes, 60000u) << "a budget of 128 MB and 1 KB a byte stays below two terrains";
    if (c.opens) {
      EXPECT_EQ(result, 0);
    } else {
      EXPECT_EQ(result, kResultTooLarge);
      ExpectSameState(before, after, c.name);
    }
  }
}

TEST(DocFileMerge, KeepsOneSkyAndSunTheDocumentsOrTheFiles) {
  for (bool option : {false, true}) {
    SCOPED_TRACE(option ? "mode 2" : "mode 1");
    FileTestFolder folder;
    FileTestFolder* self = &folder;
    DocProgram run;
    int32_t result = -1;
    int skies = 0, suns = 0, planesBefore = 0, planesAfter = 0;
    bool sameSky = false, sameSun = false, sunInDocument = false;
    std::string titleBefore, titleAfter, pathBefore, pathAfter;
    run.RunWithWindow([&](CDocWindow& w) {
      run.headless->QueuePath(self->Path("merge.tn3"));
      ASSERT_EQ(w.Save(true), 0);
      // The document now has a file of its own that the merge must not take.
      run.headless->QueuePath(self->Path("own.tn3"));
      ASSERT_EQ(w.Save(true), 0);
      titleBefore = w.Title();
      pathBefore = w.FilePath();
      C3dBaseSky* sky = w.Sky();
      C3dSunLight* sun = w.Sun();
      planesBefore = int(w.ObjectTable().Count());
      CFileSp spec(self->Path("merge.tn3"));
      result = w.OpenDocument(true, &spec, option);
      skies = FileTestCount(w, "current sky");
      suns = FileTestCount(w, "sunlight");
      sameSky = w.Sky() == sky;
      sameSun = w.Sun() == sun;
      sunInDocument = FileTestFind(w, "sunlight") == w.Sun();
      planesAfter = int(w.ObjectTable().Count());
      titleAfter = w.Title();
      pathAfter = w.FilePath();
    });
    ASSERT_EQ(run.runResult, 0) << run.appl.StartUpFailure();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(skies, 1);
    EXPECT_EQ(suns, 1);
    EXPECT_EQ(sameSky, !option);
    EXPECT_EQ(sameSun, !option);
    EXPECT_TRUE(sunInDocument);
    EXPECT_GT(planesAfter, planesBefore) << "the file's objects join the document's";
    EXPECT_EQ(titleAfter, titleBefore);
    EXPECT_EQ(pathAfter, pathBefore);
  }
}

// A merge adds the file's objects to the scene: a change the user keeps or lets go, so Quit, New
// and Open ask about it. An open of the same file leaves the scene as saved.
TEST(DocFileMerge, LeavesTheSceneChangedWhereAnOpenLeavesItAsSaved) {
  struct Row {
    const char* what;
    bool merge;
    bool afterPrompt;  // the command waited on the save prompt, answered Don't Save
    bool changed;
  };
  const Row rows[] = {{"merge", true, false, true},
                      {"merge after Don't Save", true, true, true},
                      {"open", false, false, false},
                      {"open after Don't Save", false, true, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    FileTestFolder folder;
    FileTestFolder* self = &folder;
    DocProgram run;
    int32_t result = -1;
    uint32_t flags = 0;
    int planesBefore = 0, planesAfter = 0;
    run.RunWithWindow([&](CDocWindow& w) {
      run.headless->QueuePath(self->Path("other.tn3"));
      ASSERT_EQ(w.Save(true), 0);
      planesBefore = int(w.ObjectTable().Count());
      if (r.afterPrompt) {
        run.headless->QueuePath(self->Path("other.tn3"));
        w.SetDocumentFlags(kDocChanged | kDocOpenPending | (r.merge ? uint32_t(kDocMergePending) : 0u));
        CElementMessage answer(CElementMessage::kUsed, "dont save", nullptr, "save changes",
                               CElementMessage::kBroadcast);
        w.HandleElementMessage(answer);
        result = 0;
      } else {
        w.SetDocumentFlags(w.DocumentFlags() & ~uint32_t(kDocChanged));
        CFileSp spec(self->Path("other.tn3"));
        result = w.OpenDocument(r.merge, &spec, false);
      }
      flags = w.DocumentFlags();
      planesAfter = int(w.ObjectTable().Count());
    });
    ASSERT_EQ(run.runResult, 0) << run.appl.StartUpFailure();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(planesAfter > planesBefore, r.merge) << "the merge did not add the file's objects";
    EXPECT_EQ((flags & kDocChanged) != 0, r.changed);
    EXPECT_EQ(flags & (kDocOpenPending | kDocMergePending), 0u);
  }
}

// A changed scene whose file cannot be read again (gone since it was saved, or a revert or an
// open that failed after the save prompt's Don't Save) keeps its changes: it stays changed, so
// Quit still asks. A revert that reads the file leaves it as saved.
TEST(DocFileRevert, AFailedReadKeepsTheSceneChanged) {
  struct Row {
    const char* what;
    bool removeFile;
    bool openAfterPrompt;  // an open waiting on the save prompt, answered Don't Save
    bool changed;
  };
  const Row rows[] = {{"revert of a file that is gone", true, false, true},
                      {"open after Don't Save of a file that is gone", true, true, true},
                      {"revert of the file", false, false, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    FileTestFolder folder;
    FileTestFolder* self = &folder;
    DocProgram run;
    uint32_t flags = 0;
    run.RunWithWindow([&](CDocWindow& w) {
      run.headless->QueuePath(self->Path("mine.tn3"));
      ASSERT_EQ(w.Save(true), 0);
      if (r.removeFile) std::filesystem::remove(self->Path("mine.tn3"));
      if (r.openAfterPrompt) {
        run.headless->QueuePath(self->Path("mine.tn3"));
        w.SetDocumentFlags(w.DocumentFlags() | kDocChanged | kDocOpenPending);
        CElementMessage answer(CElementMessage::kUsed, "dont save", nullptr, "save changes",
                               CElementMessage::kBroadcast);
        w.HandleElementMessage(answer);
      } else {
        w.SetDocumentFlags(w.DocumentFlags() | kDocChanged);
        CElementMessage done(CElementMessage::kUsed, "revert done", nullptr, "revert changes",
                             CElementMessage::kBroadcast);
        w.HandleElementMessage(done);
      }
      flags = w.DocumentFlags();
    });
    ASSERT_EQ(run.runResult, 0) << run.appl.StartUpFailure();
    EXPECT_EQ((flags & kDocChanged) != 0, r.changed);
  }
}

TEST_F(DocFile, MissingCamerasSkyAndSunAreRebuilt) {
  int32_t result = -1;
  int directors = 0, perspectives = 0, tops = 0, dots = 0;
  bool sky = false, sun = false, standard = true;
  RunWithWindow([&](CDocWindow& w) {
    ASSERT_EQ(SaveAs(w, Path("bare.tn3")), 0);
    FileTestStrip(Path("bare.tn3"), {"perspective", "top", "dot3", "current sky", "sunlight"});
    CFileSp spec(Path("bare.tn3"));
    result = w.OpenDocument(false, &spec, false);
    directors = FileTestCount(w, "director");
    perspectives = FileTestCount(w, "perspective");
    tops = FileTestCount(w, "top");
    dots = FileTestCount(w, "dot3");
    sky = w.Sky() && w.Sky() == FileTestFind(w, "current sky");
    sun = w.Sun() && w.Sun() == FileTestFind(w, "sunlight");
    for (int32_t i = 0; i < CDocWindow::kCameraCount; ++i) standard = standard && w.Camera(i);
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(directors, 1) << "no second director";
  EXPECT_EQ(perspectives, 1);
  EXPECT_EQ(tops, 1);
  EXPECT_EQ(dots, 1);
  EXPECT_TRUE(sky);
  EXPECT_TRUE(sun);
  EXPECT_TRUE(standard);
}

// A document of an earlier version keeps its sky and sun without the names this version gives
// them: opened, it has that one sky and that one sun, and its save writes one of each; merged, one
// of each stays (the document's, or with Alt the file's).
TEST(DocFileStanding, AnEarlierDocumentsUnnamedSkyAndSunAreTheOnesItKeeps) {
  struct Row {
    const char* what;
    bool merge, option;
  };
  const Row rows[] = {{"open", false, false}, {"merge", true, false}, {"merge with Alt", true, true}};
  const auto count = [](CDocWindow& w, FourCC family, FourCC kind, C3dElement*& last) {
    int n = 0;
    for (C3dElement* e : FileTestElements(w))
      if (e->GetFamily() == family && e->GetKind() == kind) ++n, last = e;
    return n;
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    FileTestFolder folder;
    FileTestFolder* self = &folder;
    std::filesystem::copy_file(std::string(TARNVALE_FIXTURE_DIR) + "/fuzz/scene_document/scene.tn3",
                               folder.Path("earlier.tn3"));
    DocProgram run;
    int32_t opened = -1, reopened = -1;
    int suns = 0, skies = 0, sunsAgain = 0, skiesAgain = 0;
    bool ownSun = false, ownSky = false;
    run.RunWithWindow([&](CDocWindow& w) {
      C3dElement* sun = nullptr;
      C3dElement* sky = nullptr;
      CFileSp spec(self->Path("earlier.tn3"));
      opened = w.OpenDocument(r.merge, &spec, r.option);
      suns = count(w, C3dLight::kLightFamily, C3dSunLight::kKind, sun);
      skies = count(w, C3dBaseSky::kFamily, C3dBaseSky::kKind, sky);
      ownSun = sun && sun == w.Sun();
      ownSky = sky && sky == w.Sky();
      run.headless->QueuePath(self->Path("again.tn3"));
      ASSERT_EQ(w.Save(true), 0);
      CFileSp again(self->Path("again.tn3"));
      reopened = w.OpenDocument(false, &again, false);
      sunsAgain = count(w, C3dLight::kLightFamily, C3dSunLight::kKind, sun);
      skiesAgain = count(w, C3dBaseSky::kFamily, C3dBaseSky::kKind, sky);
    });
    ASSERT_EQ(run.runResult, 0) << run.appl.StartUpFailure();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(suns, 1);
    EXPECT_EQ(skies, 1);
    EXPECT_TRUE(ownSun) << "the document's sun is not the one it holds";
    EXPECT_TRUE(ownSky) << "the document's sky is not the one it holds";
    EXPECT_EQ(reopened, 0);
    EXPECT_EQ(sunsAgain, 1) << "the save wrote another sun";
    EXPECT_EQ(skiesAgain, 1) << "the save wrote another sky";
  }
}

// The view a document was saved with comes back with it (open, revert); a merge leaves the view
// the scene shows.
TEST(DocFileView, OpenAndRevertShowTheSavedViewAndAMergeKeepsTheShownOne) {
  enum class Command { kOpen, kRevert, kMerge };
  struct Row {
    const char* what;
    Command command;
    int32_t saved, before, after;  // the views: saved with, shown before the command, shown after
  };
  const Row rows[] = {
      {"open of a document saved with the top view", Command::kOpen, CDocWindow::kTopCamera,
       CDocWindow::kDirectorCamera, CDocWindow::kTopCamera},
      {"open of one saved with the main camera", Command::kOpen, CDocWindow::kMainCamera,
       CDocWindow::kTopCamera, CDocWindow::kMainCamera},
      {"revert", Command::kRevert, CDocWindow::kTopCamera, CDocWindow::kMainCamera, CDocWindow::kTopCamera},
      {"merge", Command::kMerge, CDocWindow::kDirectorCamera, CDocWindow::kTopCamera, CDocWindow::kTopCamera},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    FileTestFolder folder;
    FileTestFolder* self = &folder;
    DocProgram run;
    int32_t result = -1;
    bool shown = false;
    run.RunWithWindow([&](CDocWindow& w) {
      w.SetViewCamera(w.Camera(r.saved));
      run.headless->QueuePath(self->Path("view.tn3"));
      ASSERT_EQ(w.Save(true), 0);
      w.SetViewCamera(w.Camera(r.before));
      CFileSp spec(self->Path("view.tn3"));
      result = r.command == Command::kRevert ? w.Revert(spec)
                                             : w.OpenDocument(r.command == Command::kMerge, &spec, false);
      shown = w.ViewCamera() == w.Camera(r.after);
    });
    ASSERT_EQ(run.runResult, 0) << run.appl.StartUpFailure();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(shown);
  }
}

// The material's shading values and flags, to compare two materials by.
std::vector<float> FileTestLook(const C3dBaseMaterial& m) {
  std::vector<float> look;
  for (int32_t c = 0; c < C3dBaseMaterial::kColorChannels; ++c)
    look.insert(look.end(), m.ColorChannel(c).value, m.ColorChannel(c).value + 3);
  for (int32_t v = 0; v < C3dBaseMaterial::kValueChannels; ++v) look.push_back(m.ValueChannel(v).value);
  look.push_back(float(m.Flags()));
  return look;
}

// The material new objects get is the document's: an opened (or reverted) document starts with
// the plain one a new document has, not the one the user made for the document before. A merge
// keeps the document's own.
TEST(DocFileMaterial, OpenAndRevertStartFromThePlainMaterialAndAMergeKeepsTheDocuments) {
  enum class Command { kOpen, kRevert, kMerge };
  struct Row {
    const char* what;
    Command command;
    bool plain;
  };
  const Row rows[] = {
      {"open", Command::kOpen, true}, {"revert", Command::kRevert, true}, {"merge", Command::kMerge, false}};
  std::unique_ptr<C3dBaseMaterial> fresh(C3dBaseMaterial::Create());
  ASSERT_NE(fresh, nullptr);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    FileTestFolder folder;
    FileTestFolder* self = &folder;
    DocProgram run;
    int32_t result = -1;
    std::vector<float> made, after;
    run.RunWithWindow([&](CDocWindow& w) {
      run.headless->QueuePath(self->Path("mine.tn3"));
      ASSERT_EQ(w.Save(true), 0);
      // The user's own material for new objects, as the material editor's Random leaves it.
      ASSERT_NE(w.CurrentMaterial(), nullptr);
      w.CurrentMaterial()->Randomize();
      made = FileTestLook(*w.CurrentMaterial());
      CFileSp spec(self->Path("mine.tn3"));
      result = r.command == Command::kRevert ? w.Revert(spec)
                                             : w.OpenDocument(r.command == Command::kMerge, &spec, false);
      after = FileTestLook(*w.CurrentMaterial());
    });
    ASSERT_EQ(run.runResult, 0) << run.appl.StartUpFailure();
    EXPECT_EQ(result, 0);
    ASSERT_NE(made, FileTestLook(*fresh)) << "Random left the plain material";
    EXPECT_EQ(after, r.plain ? FileTestLook(*fresh) : made);
  }
}

TEST(DocFileImage, APictureNeverRenderedIsNotKeptAndTheOpenShowsTheScene) {
  FileTestFolder folder;
  FileTestFolder* self = &folder;
  DocProgram run;
  uint32_t display = 0;
  int32_t result = -1;
  run.RunWithWindow([&](CDocWindow& w) {
    self->ImageWithScene(true);
    w.RenderImage()->SetIVs(0xFFFFFFFFu);
    run.headless->QueuePath(self->Path("blank.tn3"));
    ASSERT_EQ(w.Save(true), 0);
    CFileSp spec(self->Path("blank.tn3"));
    result = w.OpenDocument(false, &spec, false);
    display = w.DisplayMode();
  });
  ASSERT_EQ(run.runResult, 0) << run.appl.StartUpFailure();
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(std::filesystem::exists(folder.Path("blank.bmp")));
  EXPECT_NE(display & CDocWindow::kSceneView, 0u) << "the open shows a blank picture";
}

TEST(DocFileImage, WithSceneShowsTheSavedPictureOnlyWhenOn) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    FileTestFolder folder;
    FileTestFolder* self = &folder;
    DocProgram run;
    uint32_t display = 0;
    int32_t result = -1;
    uint32_t firstPixel = 0, rendered = 0;
    run.RunWithWindow([&](CDocWindow& w) {
      self->ImageWithScene(on);
      FileTestRender(w);
      rendered = w.RenderImage()->Pixel(0, 0) & 0xFFFFFF;
      run.headless->QueuePath(self->Path(on ? "on.tn3" : "off.tn3"));
      ASSERT_EQ(w.Save(true), 0);
      w.RenderImage()->SetIVs(0xFFFFFFFFu);
      CFileSp spec(self->Path(on ? "on.tn3" : "off.tn3"));
      result = w.OpenDocument(false, &spec, false);
      display = w.DisplayMode();
      firstPixel = w.RenderImage()->Pixel(0, 0) & 0xFFFFFF;
    });
    ASSERT_EQ(run.runResult, 0) << run.appl.StartUpFailure();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::filesystem::exists(folder.Path(on ? "on.bmp" : "off.bmp")), on);
    EXPECT_EQ((display & CDocWindow::kRenderDisplay) != 0, on);
    EXPECT_EQ((display & CDocWindow::kSceneView) != 0, !on);
    if (on) {
      EXPECT_NE(rendered, 0xFFFFFFu) << "the render drew something";
      EXPECT_EQ(firstPixel, rendered);
    }
  }
}

// With "image with scene" only a picture of the document is kept beside it: a document never
// rendered, or whose picture a new size made blank, is saved without one, and opens on its scene
// rather than on a white picture.
// Open and Revert empty the selection: the tool column shown beside it before goes too, also when
// the document's saved picture is shown (no scene drawing then hides it).
TEST(DocFileImage, OpenAndRevertLeaveNoToolColumnOfTheSelectionBefore) {
  const struct {
    const char* what;
    bool revert, picture;
  } cases[] = {{"open with its picture", false, true},
               {"revert with its picture", true, true},
               {"open without a picture", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FileTestFolder folder;
    FileTestFolder* self = &folder;
    DocProgram run;
    int32_t result = -1, shownBefore = 0, shownAfter = -1;
    uint32_t display = 0;
    auto shown = [](CDocWindow& w) {
      int32_t n = 0;
      for (int32_t i = 0; i < CDocWindow::kChicletCount; ++i) n += w.Chiclet(i) && w.Chiclet(i)->IsShown();
      return n;
    };
    run.RunWithWindow([&](CDocWindow& w) {
      self->ImageWithScene(c.picture);
      FileTestRender(w);
      run.headless->QueuePath(self->Path("pictured.tn3"));
      ASSERT_EQ(w.Save(true), 0);
      // A sphere made and selected, the selection's tool column beside it.
      CElementMessage make(CElementMessage::kUsed, "sphere", nullptr, "create palette", 0);
      ASSERT_EQ(w.HandleElementMessage(make), kResultHandled);
      ASSERT_EQ(w.Selection().Count(), 1u);
      w.PlaceChiclets({20, 20}, 5, 0x3FF);
      shownBefore = shown(w);
      w.SetDocumentFlags(w.DocumentFlags() & ~uint32_t(kDocChanged));
      CFileSp spec(self->Path("pictured.tn3"));
      result = c.revert ? w.Revert(spec) : w.OpenDocument(false, &spec, false);
      display = w.DisplayMode();
      shownAfter = shown(w);
    });
    ASSERT_EQ(run.runResult, 0) << run.appl.StartUpFailure();
    EXPECT_EQ(result, 0);
    EXPECT_EQ((display & CDocWindow::kRenderDisplay) != 0, c.picture) << "the picture shown";
    EXPECT_GT(shownBefore, 0);
    EXPECT_EQ(shownAfter, 0) << "chiclets of the selection before stay drawn";
  }
}

TEST(DocFileImage, OnlyARenderedPictureIsSavedBesideTheDocument) {
  struct Case {
    const char* what;
    bool render, resize, picture;
  };
  const Case cases[] = {{"never rendered", false, false, false},
                        {"rendered", true, false, true},
                        {"rendered, then given a new picture size", true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileTestFolder folder;
    FileTestFolder* self = &folder;
    DocProgram run;
    uint32_t display = 0;
    int32_t saved = -1, opened = -1;
    run.RunWithWindow([&](CDocWindow& w) {
      self->ImageWithScene(true);
      if (c.render) FileTestRender(w);
      if (c.resize) {
        ASSERT_EQ(w.SetDocumentSize(w.DocumentSize(), QPoint{40, 30}), 0);
      }
      run.headless->QueuePath(self->Path("scene.tn3"));
      saved = w.Save(true);
      CFileSp spec(self->Path("scene.tn3"));
      opened = w.OpenDocument(false, &spec, false);
      display = w.DisplayMode();
    });
    ASSERT_EQ(run.runResult, 0) << run.appl.StartUpFailure();
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(std::filesystem::exists(folder.Path("scene.bmp")), c.picture);
    EXPECT_EQ((display & CDocWindow::kRenderDisplay) != 0, c.picture);
    EXPECT_EQ((display & CDocWindow::kSceneView) != 0, !c.picture);
  }
}

// A save with nothing rendered leaves no older picture beside the file, which the next open would
// show as this scene's render and the next save keep as its own; a picture the document opened
// with is its render and stays.
TEST(DocFileImage, ASaveWithNothingRenderedLeavesNoOlderPictureBesideTheFile) {
  struct Case {
    const char* what;
    // After scene.tn3 was saved with its render: what happens before it is saved again.
    std::function<int32_t(CDocWindow&, DocProgram&, FileTestFolder&)> saveAgain;
    bool picture;
  };
  const Case cases[] = {
      {"a new picture size, saved again",
       [](CDocWindow& w, DocProgram&, FileTestFolder&) {
         EXPECT_EQ(w.SetDocumentSize(w.DocumentSize(), QPoint{40, 30}), 0);
         return w.Save(false);
       },
       false},
      {"a scene never rendered saved as it",
       [](CDocWindow& w, DocProgram& run, FileTestFolder& f) {
         CFileSp other(f.Path("other.tn3"));
         EXPECT_EQ(w.OpenDocument(false, &other, false), 0);
         run.headless->QueuePath(f.Path("scene.tn3"));
         return w.Save(true);
       },
       false},
      {"a picture older than the file, the user's own: a scene never rendered saved as it",
       [](CDocWindow& w, DocProgram& run, FileTestFolder& f) {
         const std::string picture = f.Path("scene.bmp");
         std::filesystem::last_write_time(
             picture, std::filesystem::last_write_time(f.Path("scene.tn3")) - std::chrono::minutes(1));
         CFileSp other(f.Path("other.tn3"));
         EXPECT_EQ(w.OpenDocument(false, &other, false), 0);
         run.headless->QueuePath(f.Path("scene.tn3"));
         return w.Save(true);
       },
       true},
      {"opened with its picture, saved again",
       [](CDocWindow& w, DocProgram&, FileTestFolder& f) {
         CFileSp scene(f.Path("scene.tn3"));
         EXPECT_EQ(w.OpenDocument(false, &scene, false), 0);
         return w.Save(false);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileTestFolder folder;
    DocProgram run;
    uint32_t display = 0;
    int32_t saved = -1, opened = -1;
    bool pictureBefore = false;
    run.RunWithWindow([&](CDocWindow& w) {
      folder.ImageWithScene(true);
      // The other scene's picture is of the rendered size: nothing but the save tells the two apart.
      ASSERT_EQ(w.SetDocumentSize(w.DocumentSize(), QPoint{32, 24}), 0);
      run.headless->QueuePath(folder.Path("other.tn3"));
      ASSERT_EQ(w.Save(true), 0);
      FileTestRender(w);
      run.headless->QueuePath(folder.Path("scene.tn3"));
      ASSERT_EQ(w.Save(true), 0);
      pictureBefore = std::filesystem::exists(folder.Path("scene.bmp"));
      saved = c.saveAgain(w, run, folder);
      CFileSp spec(folder.Path("scene.tn3"));
      opened = w.OpenDocument(false, &spec, false);
      display = w.DisplayMode();
    });
    ASSERT_EQ(run.runResult, 0) << run.appl.StartUpFailure();
    EXPECT_TRUE(pictureBefore);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("other.bmp")));
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(std::filesystem::exists(folder.Path("scene.bmp")), c.picture);
    EXPECT_EQ((display & CDocWindow::kRenderDisplay) != 0, c.picture) << "the picture shown on open";
  }
}

// The picture kept beside a document, when it is there but cannot be read (cut short, or not a
// picture at all), is named in a message as a picture opened on its own would be; the scene opens
// all the same. No picture there at all is no failure and says nothing.
TEST(DocFileImage, AnUnreadablePictureBesideTheDocumentIsToldAndTheSceneStillOpens) {
  struct Case {
    const char* what;
    size_t keptBytes;  // of the saved picture; 0: the file removed
    bool garbage;      // its bytes replaced by text
    bool told;
  };
  const Case cases[] = {
      {"no picture", 0, false, false}, {"cut short", 600, false, true}, {"not a picture", 0, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileTestFolder folder;
    FileTestFolder* self = &folder;
    DocProgram run;
    uint32_t display = 0;
    int32_t opened = -1;
    std::vector<int32_t> told;
    run.RunWithWindow([&](CDocWindow& w) {
      self->ImageWithScene(true);
      FileTestRender(w);
      run.headless->QueuePath(self->Path("scene.tn3"));
      ASSERT_EQ(w.Save(true), 0);
      const std::string picture = self->Path("scene.bmp");
      ASSERT_TRUE(std::filesystem::exists(picture));
      if (c.keptBytes > 0) {
        std::filesystem::resize_file(picture, c.keptBytes);
      } else if (c.garbage) {
        std::ofstream(picture, std::ios::binary | std::ios::trunc) << "not a picture at all";
      } else {
        std::filesystem::remove(picture);
      }
      CRunLoop* loop = CRunLoop::Loop();
      ASSERT_NE(loop, nullptr);
      const size_t before = loop->Told().size();
      CFileSp spec(self->Path("scene.tn3"));
      opened = w.OpenDocument(false, &spec, false);
      display = w.DisplayMode();
      told.assign(loop->Told().begin() + std::ptrdiff_t(before), loop->Told().end());
    });
    ASSERT_EQ(run.runResult, 0) << run.appl.StartUpFailure();
    EXPECT_EQ(opened, 0) << "the scene opens without its picture";
    EXPECT_NE(display & CDocWindow::kSceneView, 0u) << "the open shows the scene, not a blank picture";
    EXPECT_EQ(told.size(), c.told ? 1u : 0u);
    if (c.told && !told.empty()) {
      EXPECT_NE(told[0], 0);
    }
  }
}

// Each failure after the dialog, for each of open, merge and revert, leaves the document (its
// edits included) element by element as it was.
TEST(DocFileFailures, LeaveTheDocumentAsItWas) {
  enum Fault { kMissing, kDamaged, kReader, kPreparation };
  enum Op { kOpen, kMerge, kRevert };
  const char* faultNames[] = {"missing file", "damaged container", "reader error", "failed preparation"};
  const char* opNames[] = {"open", "merge", "revert"};
  for (int fault = kMissing; fault <= kPreparation; ++fault)
    for (int op = kOpen; op <= kRevert; ++op) {
      const std::string what = std::string(faultNames[fault]) + " x " + opNames[op];
      SCOPED_TRACE(what);
      DocTempFolder folder;
      DocProgram run;
      FileTestPeers peers;
      CUIController& controller = run.appl.Controller();
      controller.SetCanvasFactory(
          kWordDocWindow, [&](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
            return NewCanvas<CDocWindow>(f, env, &peers, &controller);
          });
      int32_t result = 0;
      FileTestState before, after;
      run.RunWithWindow([&](CDocWindow& w) {
        const std::string good = folder.Path() + "/good.tn3";
        run.headless->QueuePath(good);
        ASSERT_EQ(w.Save(true), 0);
        std::string bad = folder.Path() + "/bad.tn3";
        if (fault == kMissing) {
          bad = folder.Path() + "/none.tn3";
        } else if (fault == kDamaged) {
          const std::string bytes = FileTestBytes(good);
          std::ofstream(bad, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
        } else if (fault == kReader) {
          CResourceEnv empty(SceneDocument::kCreator, SceneDocument::kFileType);
          ASSERT_EQ(empty.SaveAs(CFileSp(bad)), 0);
        } else {
          bad = good;
        }
        // Edits since the save, which a failed revert keeps.
        FileTestDeletePlane(w);
        w.SetDocumentFlags(w.DocumentFlags() | kDocChanged);
        before = FileTestState::Of(w);
        // A kind cycler with no table fails to refresh: a failed preparation of the loaded document.
        if (fault == kPreparation) w.KindCycler().SetObjectTable(nullptr);
        CFileSp spec(bad);
        if (op == kRevert)
          result = w.Revert(spec);
        else
          result = w.OpenDocument(op == kMerge, &spec, false);
        w.KindCycler().SetObjectTable(&w.ObjectTable());
        after = FileTestState::Of(w);
      });
      ASSERT_EQ(run.runResult, 0) << run.appl.StartUpFailure();
      EXPECT_NE(result, 0);
      ExpectSameState(before, after, what);
      EXPECT_EQ(after.names.size(), before.names.size());
    }
}

}  // namespace

namespace {

// The shell's commands reach the window: 'svas' and 'save', the revert dialog's confirmation, and
// a document named on the command line opens at start-up.
TEST(DocFileShell, CommandsAndCommandLineReachTheWindow) {
  FileTestFolder folder;
  const std::string path = folder.Path("shell.tn3");
  std::vector<std::string> saved;
  {
    DocProgram run;
    int32_t svas = 0, revertDone = 0;
    size_t edited = 0, reverted = 0;
    run.RunWithWindow([&](CDocWindow& w) {
      run.headless->QueuePath(path);
      svas = run.appl.Controller().DoCommand(MakeFourCC("svas"));
      saved = FileTestNames(w);
      FileTestDeletePlane(w);
      edited = FileTestNames(w).size();
      CElementMessage done(CElementMessage::kUsed, "revert done", nullptr, "revert changes",
                           CElementMessage::kBroadcast);
      revertDone = w.HandleElementMessage(done);
      reverted = FileTestNames(w).size();
    });
    ASSERT_EQ(run.runResult, 0) << run.appl.StartUpFailure();
    EXPECT_EQ(svas, kResultHandled);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(edited + 1, saved.size());
    EXPECT_EQ(revertDone, kResultHandled);
    EXPECT_EQ(reverted, saved.size());
  }
  DocProgram run;
  run.appl.OpenCommandLine({path});
  std::string title, filePath;
  size_t count = 0;
  run.RunWithWindow([&](CDocWindow& w) {
    title = w.Title();
    filePath = w.FilePath();
    count = FileTestNames(w).size();
  });
  ASSERT_EQ(run.runResult, 0) << run.appl.StartUpFailure();
  EXPECT_EQ(title, "shell");
  EXPECT_EQ(filePath, path);
  EXPECT_EQ(count, saved.size());
}

}  // namespace
