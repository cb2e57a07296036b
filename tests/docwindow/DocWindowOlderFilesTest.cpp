// Documents of the previous version and the oldest flat files, opened and merged by the document
// window whatever their names: what their readers read comes in, and a file that lacks a piece
// the document cannot do without is refused with a reason that names the piece.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "DocWindowFixture.h"
#include "files/documents/SceneDocument.h"
#include "files/legacy/CFlatFileReader.h"
#include "quorl/CFile.h"
#include "quorl/CFileSp.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/QuorlResults.h"
#include "scene/CElementTable.h"

namespace {

// The previous version's document the reader's own tests read: a cube "box", a terrain "land", a
// mesh "mesh", a camera "top", a group "pair" and a sky.
const std::string kOlderScene = std::string(TARNVALE_FIXTURE_DIR) + "/fuzz/legacy_resource/scene";
const std::vector<std::string> kOlderObjects = {"box", "land", "mesh", "top", "pair"};
// An oldest flat file of object records and no world record.
const std::string kFlatObjects =
    std::string(TARNVALE_FIXTURE_DIR) + "/fuzz/legacy_flat/objects_without_world";

void OlderCopy(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

int OlderNamed(CDocWindow& w, const std::string& name) {
  CElementTable& table = w.Model().Elements();
  int n = 0;
  for (uint32_t i = 0; i < table.Count(); ++i) {
    C3dElement* e = nullptr;
    if (table.ElementAt(i, e) == 0 && e && e->Name() && name == e->Name()) ++n;
  }
  return n;
}

class DocOlderFiles : public DocWindowTest {
 protected:
  std::string Path(const std::string& name) const { return folder_.Path() + "/" + name; }
  DocTempFolder folder_;
};

// Opened or merged under its own ending, another, or none, the previous version's document brings
// each of its objects once.
TEST_F(DocOlderFiles, APreviousVersionsDocumentOpensAndMergesUnderAnyName) {
  struct Case {
    const char* name;
    bool merge;
  } const cases[] = {{"scene.tnc", false}, {"scene", false}, {"scene.tn3", false}, {"Scene.TNC", false},
                     {"scene.tnc", true},  {"scene", true},  {"scene.tn3", true}};
  struct Seen {
    int32_t result = -1;
    std::vector<int> counts;
  };
  std::vector<Seen> seen;
  RunWithWindow([&](CDocWindow& w) {
    // Each case starts from the plain scene, saved as a document of this version.
    headless->QueuePath(Path("plain.tn3"));
    ASSERT_EQ(w.Save(true), 0);
    const CFileSp plain(Path("plain.tn3"));
    for (const Case& c : cases) {
      ASSERT_EQ(w.OpenDocument(false, &plain, false), 0);
      OlderCopy(kOlderScene, Path(c.name));
      CFileSp spec(Path(c.name));
      Seen s;
      std::vector<int> before;
      for (const std::string& name : kOlderObjects) before.push_back(OlderNamed(w, name));
      s.result = w.OpenDocument(c.merge, &spec, false);
      // An open replaces the scene (the file's "top" camera the document's); a merge adds to it.
      for (size_t k = 0; k < kOlderObjects.size(); ++k)
        s.counts.push_back(OlderNamed(w, kOlderObjects[k]) - (c.merge ? before[k] : 0));
      seen.push_back(s);
    }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(std::string(cases[i].merge ? "merged as " : "opened as ") + cases[i].name);
    EXPECT_EQ(seen[i].result, 0);
    EXPECT_EQ(seen[i].counts, std::vector<int>(kOlderObjects.size(), 1));
  }
}

// The oldest flat file without its world record holds objects all the same: what its reader makes
// of them comes in, and the document's own cameras, sky and sun stand around them. Merged again,
// its groups find their members among the objects of that merge.
TEST_F(DocOlderFiles, AFlatFileWithoutItsWorldRecordOpensAndMergesItsObjects) {
  uint32_t made = 0;
  {
    std::unique_ptr<CFlatFileReader> reader;
    ASSERT_EQ(CFlatFileReader::Open(kFlatObjects.c_str(), reader), 0);
    CElementTable table;
    ASSERT_EQ(reader->ImportScene(table, false), 0);
    made = table.Count();
  }
  ASSERT_GT(made, 0u);
  struct Seen {
    int32_t result = -1;
    uint32_t before = 0, after = 0;
    bool standing = false;
  };
  Seen opened, merged, again;
  RunWithWindow([&](CDocWindow& w) {
    headless->QueuePath(Path("plain.tn3"));
    ASSERT_EQ(w.Save(true), 0);
    const CFileSp plain(Path("plain.tn3"));
    OlderCopy(kFlatObjects, Path("objects"));
    const CFileSp spec(Path("objects"));
    for (Seen* s : {&opened, &merged, &again}) {
      // The merge again goes into the scene the first merge left, whose objects came of the file.
      if (s != &again) {
        ASSERT_EQ(w.OpenDocument(false, &plain, false), 0);
      }
      s->before = w.Model().Elements().Count();
      s->result = w.OpenDocument(s != &opened, &spec, false);
      s->after = w.Model().Elements().Count();
      s->standing = w.Sky() && w.Sun() && w.ViewCamera();
      for (int32_t i = 0; i < CDocWindow::kCameraCount; ++i) s->standing = s->standing && w.Camera(i);
    }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(opened.result, 0);
  EXPECT_TRUE(opened.standing);
  EXPECT_EQ(opened.after, made + CDocWindow::kCameraCount + 2)
      << "the file's objects, the cameras, sky and sun";
  EXPECT_EQ(merged.result, 0);
  EXPECT_TRUE(merged.standing);
  EXPECT_EQ(merged.after, merged.before + made) << "the merge adds the file's objects";
  EXPECT_EQ(again.result, 0) << "the file's groups find their members among its own objects";
  EXPECT_EQ(again.after, again.before + made);
}

// A file that lacks what no document can be made without is refused, and the reason names it.
TEST_F(DocOlderFiles, AFileWithoutAPieceItNeedsIsRefusedNamingThePiece) {
  // A document file of this version with nothing in it: no scene at all.
  {
    CResourceEnv empty(SceneDocument::kCreator, SceneDocument::kFileType);
    ASSERT_EQ(empty.SaveAs(CFileSp(Path("empty.tn3"))), 0);
  }
  // The previous version's document without its sky, which every such document holds.
  {
    std::ifstream in(kOlderScene, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    CResourceEnv older(bytes.data(), bytes.size(), CFile::kPermReadWrite);
    ASSERT_TRUE(older.IsValid());
    for (int32_t id : older.ResTypeIds("C3dBaseSky"))
      ASSERT_TRUE(older.RemoveResEntry(CResRef("C3dBaseSky", id)));
    ASSERT_EQ(older.SaveAs(CFileSp(Path("skyless.tnc"))), 0);
    OlderCopy(Path("skyless.tnc"), Path("skyless"));
  }
  struct Case {
    const char* name;
    int32_t result;
  } const cases[] = {
      {"empty.tn3", kResultNoScene}, {"skyless.tnc", kResultNoOlderSky}, {"skyless", kResultNoOlderSky}};
  std::vector<int32_t> results;
  RunWithWindow([&](CDocWindow& w) {
    for (const Case& c : cases) {
      CFileSp spec(Path(c.name));
      results.push_back(w.OpenDocument(false, &spec, false));
    }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  ASSERT_EQ(results.size(), std::size(cases));
  for (size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i], cases[i].result) << cases[i].name;
}

}  // namespace
