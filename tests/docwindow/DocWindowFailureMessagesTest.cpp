// A failed open, merge or import tells the user which file failed and why, in the message box the
// menu command's answer brings up: garbage, a cut, damaged or newer document, a missing or
// unreadable file, a folder, and pictures and imports of kinds the program does not read.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DocWindowFixture.h"
#include "app/CUIController.h"
#include "quorl/ByteOrder.h"
#include "quorl/CFileSp.h"
#include "quorl/CMessageBox.h"
#include "quorl/CResourceEnv.h"
#include "support/FilePermissionsHonoured.h"

namespace {

// Steps of the script that start from now on the virtual clock.
CScriptDriver& FailureScriptFromNow(CScriptDriver& script) {
  const uint32_t now = QuorlClock::Milliseconds();
  return script.WaitMs(now > script.EndTime() ? now - script.EndTime() : 0);
}

class DocFailureMessages : public DocWindowTest {
 protected:
  // Runs the command as the menu does (its answer told) with the file dialog answering `path`,
  // and reads the message box that comes up, closing it with Return: its text, one line apart
  // from the next by a blank as drawn, or "" when no box showed. Called on a heartbeat, so that
  // the box's own loop runs the script's steps.
  std::string MessageOf(FourCC command, const std::string& path) {
    headless->QueuePath(path);
    std::string shown;
    FailureScriptFromNow(script).WaitMs(20).Then([&shown](CConsole& c) {
      for (CCanvas* canvas : c.ZOrder())
        if (auto* box = dynamic_cast<CMessageBox*>(canvas); box && box->Visible()) {
          for (const std::string& line : box->Lines()) shown += (shown.empty() ? "" : " ") + line;
        }
    });
    script.WaitMs(5).Key(kVkReturn, 13);
    appl.Tell(appl.Controller().DoCommand(command));
    return shown;
  }

  std::string Path(const std::string& name) const { return folder_.Path() + "/" + name; }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The document's files of every kind a reader refuses, made from a saved copy of the window's.
  void MakeDocumentFiles(CDocWindow& w) {
    const std::string good = Path("good.tn3");
    headless->QueuePath(good);
    ASSERT_EQ(w.Save(true), 0);
    const std::string bytes = Read(good);
    ASSERT_GT(bytes.size(), 64u);
    Write(Path("garbage.tn3"), "This is no scene at all, only a line of text.\n");
    Write(Path("cut.tn3"), bytes.substr(0, bytes.size() / 2));
    std::string newer = bytes;
    byteorder::Put(reinterpret_cast<uint8_t*>(newer.data()), newer.size(), 8, Endian::Little, uint32_t(2));
    Write(Path("newer.tn3"), newer);
    // Every element's record cut to four bytes: the container is whole, its parts do not parse.
    std::filesystem::copy_file(good, Path("damaged.tn3"));
    {
      CResourceEnv env(CFileSp(Path("damaged.tn3")), CFile::kPermReadWrite);
      ASSERT_TRUE(env.IsValid());
      for (const std::string& type : env.TypeNames()) {
        if (type.rfind("C3d", 0) != 0) continue;
        for (int32_t id : env.ResTypeIds(type.c_str()))
          ASSERT_TRUE(env.PutEntryBytes(CResRef(type.c_str(), id), "four", 4));
      }
      ASSERT_EQ(env.Save(), 0);
    }
    std::filesystem::copy_file(good, Path("unreadable.tn3"));
    chmod(Path("unreadable.tn3").c_str(), 0);
    std::filesystem::create_directory(Path("folder.tn3"));
    // A terrain that claims 10000 x 10000 samples in a few changed bytes.
    std::filesystem::copy_file(
        std::string(TARNVALE_FIXTURE_DIR) + "/fuzz/scene_document/terrain_claims_10000_sides.tn3",
        Path("too large.tn3"));
    w.SetDocumentFlags(w.DocumentFlags() & ~kDocChanged);
  }

  DocTempFolder folder_;
};

struct FailureRow {
  const char* file;
  const char* reason;  // the words that say why
  int32_t error;
};

TEST_F(DocFailureMessages, OpenAndMergeNameTheFileAndSayWhy) {
  const FailureRow rows[] = {
      {"garbage.tn3", "it is not a Tarnvale 3D document", 100},
      {"cut.tn3", "it is damaged (cut short)", -39},
      {"damaged.tn3", "it is damaged (a part of it cannot be read)", 2},
      {"newer.tn3", "it was made by a newer version of Tarnvale 3D", 101},
      {"missing.tn3", "the file or its folder does not exist", -43},
      {"unreadable.tn3", "you have no permission to use the file or its folder", -5000},
      {"folder.tn3", "it is a folder or a device, not a file", -1302},
      {"too large.tn3", "it is too large (it would take more memory than one document may use)", 104},
  };
  struct Route {
    const char* name;
    FourCC command;
    const char* sentence;
  } const routes[] = {{"open", MakeFourCC("open"), "could not be opened"},
                      {"merge", MakeFourCC("mrge"), "could not be merged"}};
  std::vector<std::string> shown, recorded;
  std::vector<std::string> titles;
  RunOnHeartbeat([&](CDocWindow& w) {
    MakeDocumentFiles(w);
    const FilePermissionsHonoured asAnyUser;
    for (const Route& route : routes)
      for (const FailureRow& row : rows) {
        shown.push_back(MessageOf(route.command, Path(row.file)));
        recorded.push_back(appl.ErrorMessages().empty() ? "" : appl.ErrorMessages().back());
        titles.push_back(w.Title());
      }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  ASSERT_EQ(shown.size(), std::size(routes) * std::size(rows));
  size_t i = 0;
  for (const Route& route : routes)
    for (const FailureRow& row : rows) {
      const std::string expected = "The document \"" + Path(row.file) + "\" " + route.sentence + ": " +
                                   row.reason + " (error " + std::to_string(row.error) + ").";
      EXPECT_EQ(recorded[i], expected) << route.name << " " << row.file;
      EXPECT_EQ(shown[i], recorded[i])
          << "the box shows the message whole, " << route.name << " " << row.file;
      EXPECT_EQ(titles[i], titles[0]) << "the document stays, " << route.name << " " << row.file;
      ++i;
    }
}

// Pictures opened into the render display ('pict'), and objects through the importer plug-in:
// a file of no known kind, a missing one and a damaged one each say so.
TEST_F(DocFailureMessages, ImportsNameTheFileAndSayWhy) {
  const std::string plugins = Path("plugins");
  std::filesystem::create_directory(plugins);
  chmod(plugins.c_str(), 0755);
  std::filesystem::copy_file(std::string(TARNVALE_TEST_PLUGINS) + "/importer.tno", plugins + "/importer.tno");
  chmod((plugins + "/importer.tno").c_str(), 0755);
  Write(Path("garbage.bmp"), "Not a picture, only text.");
  Write(Path("cut.bmp"), std::string("BM\x36\x00\x00\x00", 6));
  Write(Path("drawing.xyz"), "a kind of picture the program does not read");
  Write(Path("mesh.qqq"), "a kind of mesh no importer reads");
  struct Row {
    const char* name;
    const char* file;
    const char* sentence;
    const char* reason;
    int32_t error;
    FourCC Command() const { return name[1] == 'i' ? MakeFourCC("pict") : MakeFourCC("impt"); }
  } const rows[] = {
      {"pict", "garbage.bmp", "The picture \"%\" could not be read",
       "it is not a picture of a kind Tarnvale 3D reads (BMP, PSD or TIFF)", 102},
      {"pict", "drawing.xyz", "The picture \"%\" could not be read",
       "it is not a picture of a kind Tarnvale 3D reads (BMP, PSD or TIFF)", 102},
      {"pict", "cut.bmp", "The picture \"%\" could not be read", "it is damaged (cut short)", -39},
      {"pict", "missing.bmp", "The picture \"%\" could not be read", "the file or its folder does not exist",
       -43},
      {"impt", "missing.tmx", "\"%\" could not be imported", "the file or its folder does not exist", -43},
      {"impt", "mesh.qqq", "\"%\" could not be imported", "no plug-in reads or writes files of this kind",
       103},
  };
  std::vector<std::string> recorded;
  RunOnHeartbeat([&](CDocWindow& w) {
    w.SetPluginFolders({plugins});
    for (const Row& row : rows) {
      MessageOf(row.Command(), Path(row.file));
      recorded.push_back(appl.ErrorMessages().empty() ? "" : appl.ErrorMessages().back());
    }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  ASSERT_EQ(recorded.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    std::string sentence = rows[i].sentence;
    sentence.replace(sentence.find('%'), 1, Path(rows[i].file));
    EXPECT_EQ(recorded[i],
              sentence + ": " + rows[i].reason + " (error " + std::to_string(rows[i].error) + ").")
        << rows[i].name << " " << rows[i].file;
  }
}

// Sound pictures of kinds the readers do not take (made by ImageMagick) say which kind, never
// that the file is damaged.
TEST_F(DocFailureMessages, PicturesOfKindsNotReadSayWhichKind) {
  const std::string tiffs =
      ", a kind Tarnvale 3D does not read (it reads TIFFs uncompressed or compressed with LZW or ZIP)";
  const std::string colours =
      ", a kind of picture Tarnvale 3D does not read (it reads grey, RGB, RGB with alpha and palette "
      "pictures)";
  const struct Row {
    const char* file;
    std::string reason;
    int32_t error;
  } rows[] = {
      {"packbits-rgb8.tif", "it is a TIFF compressed with PackBits" + tiffs, 120},
      {"jpeg-rgb8.tif", "it is a TIFF compressed with JPEG" + tiffs, 121},
      {"float-rgb32.tif",
       "its samples are floating-point numbers, a kind of picture Tarnvale 3D does not read (it reads whole "
       "numbers of 8 or 16 bits)",
       123},
      {"palette4.tif", "its samples are neither 8 nor 16 bits, a kind of picture Tarnvale 3D does not read",
       124},
      {"grey-alpha8.tif", "it is grey with alpha" + colours, 125},
      {"cmyk8.tif", "it is in CMYK colour" + colours, 126},
      {"cmyk8.psd", "it is in CMYK colour" + colours, 126},
  };
  const std::string folder = std::string(TARNVALE_FIXTURE_DIR) + "/pictures/";
  std::vector<std::string> recorded;
  RunOnHeartbeat([&](CDocWindow&) {
    for (const Row& row : rows) {
      MessageOf(MakeFourCC("pict"), folder + row.file);
      recorded.push_back(appl.ErrorMessages().empty() ? "" : appl.ErrorMessages().back());
    }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  ASSERT_EQ(recorded.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i)
    EXPECT_EQ(recorded[i], "The picture \"" + folder + rows[i].file + "\" could not be read: " +
                               rows[i].reason + " (error " + std::to_string(rows[i].error) + ").");
}

// Files named on the command line (or handed over by a second start) that cannot be opened are
// each told with their own name, the first as the last.
TEST_F(DocFailureMessages, EveryFileOfTheCommandLineThatFailsIsNamed) {
  Write(Path("garbage.tn3"), "no scene");
  appl.OpenCommandLine({Path("missing.tn3"), Path("garbage.tn3")});
  headless->QueueAnswer(0);  // the boxes close as they come
  headless->QueueAnswer(0);
  RunWithWindow([](CDocWindow&) {});
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(appl.ErrorMessages(),
            (std::vector<std::string>{
                "The document \"" + Path("missing.tn3") +
                    "\" could not be opened: the file or its folder does not exist (error -43).",
                "The document \"" + Path("garbage.tn3") +
                    "\" could not be opened: it is not a Tarnvale 3D document (error 100)."}));
}

// A save into a folder that does not exist, or one that may not be written, names the file.
TEST_F(DocFailureMessages, ASaveThatFailsNamesTheFileAndSaysWhy) {
  std::filesystem::create_directory(Path("locked"));
  chmod(Path("locked").c_str(), 0555);
  const FailureRow rows[] = {
      {"nowhere/scene.tn3", "the file or its folder does not exist", -43},
      {"locked/scene.tn3", "you have no permission to use the file or its folder", -5000},
  };
  std::vector<std::string> recorded;
  RunOnHeartbeat([&](CDocWindow&) {
    const FilePermissionsHonoured asAnyUser;
    for (const FailureRow& row : rows) {
      MessageOf(MakeFourCC("svas"), Path(row.file));
      recorded.push_back(appl.ErrorMessages().empty() ? "" : appl.ErrorMessages().back());
    }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  ASSERT_EQ(recorded.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i)
    EXPECT_EQ(recorded[i], "The document \"" + Path(rows[i].file) + "\" could not be saved: " +
                               rows[i].reason + " (error " + std::to_string(rows[i].error) + ").");
}

// A render to disk through the shipped PNG writer, into a folder that does not exist or one that
// may not be written: the writer can only say that it failed; the message says why.
TEST_F(DocFailureMessages, ARenderToDiskThatFailsNamesTheFileAndSaysWhy) {
  std::filesystem::create_directory(Path("locked"));
  chmod(Path("locked").c_str(), 0555);
  const FailureRow rows[] = {
      {"nowhere/picture.png", "the file or its folder does not exist", -43},
      {"locked/picture.png", "you have no permission to use the file or its folder", -5000},
  };
  std::vector<std::string> recorded;
  RunWithWindow([&](CDocWindow& w) {
    w.SetPluginFolders({TARNVALE_SHIPPED_PLUGINS});
    const FilePermissionsHonoured asAnyUser;
    for (const FailureRow& row : rows) {
      headless->QueuePath(Path(row.file));
      const int32_t result = w.RenderToDisk({8, 6}, false, 72);
      headless->QueueAnswer(0);  // the error box closes at once
      appl.Tell(result);
      recorded.push_back(appl.ErrorMessages().empty() ? "" : appl.ErrorMessages().back());
    }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  ASSERT_EQ(recorded.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i)
    EXPECT_EQ(recorded[i], "The picture \"" + Path(rows[i].file) + "\" could not be written: " +
                               rows[i].reason + " (error " + std::to_string(rows[i].error) + ").");
}

}  // namespace
