// Still images and movies through the writer plug-ins: the save dialog's path, the block fields
// each message carries, and the rows and frames as the writer receives them.
#include <fcntl.h>

#include <cerrno>

#include "PluginFixture.h"
#include "files/plugins/PluginFailure.h"
#include "quorl/QuorlResults.h"

namespace {

class PluginExportTest : public PluginFolderTest {
 public:
  PluginExportTest() {
    memset(&block, 0, sizeof block);
    block.dpi = 150.0f;
    block.bitsPerPixel = 32;
    block.width = 4;
    block.height = 3;
    block.rowCount = 1;
  }

  // The whole still protocol for a picture of width x height words (value y * 16 + x).
  int32_t ExportStill(const std::string& chosen, int32_t type = 0) {
    services.chosenPath = chosen;
    services.chosenType = type;
    int32_t r = host.BeginImageExport(block, "Rendering image as ");
    if (r != 0) return r;
    std::vector<uint32_t> row(size_t(block.width));
    for (int32_t y = 0; y < block.height && r == 0; ++y) {
      for (int32_t x = 0; x < block.width; ++x) row[size_t(x)] = uint32_t(y * 16 + x);
      block.pixels = row.data();
      r = host.WriteExportImage(block);
      ++block.rowsDelivered;
    }
    const int32_t end = host.EndImageExport(block);
    return r != 0 ? r : end;
  }

  PlugOutputBlock block;
};

TEST_F(PluginExportTest, RowsAndFieldsReachTheImageWriter) {
  Install("imagewriter.tni");
  ASSERT_EQ(Load(".tni"), 0);
  fs::create_directory(temp.File("my.dir"));
  ASSERT_EQ(ExportStill(temp.File("my.dir/picture")), 0);
  const std::string written = temp.File("my.dir/picture.abc");
  EXPECT_EQ(std::string(block.path), written);
  EXPECT_EQ(block.formatIndex, 0);
  EXPECT_EQ(Messages("imagewriter"),
            (std::vector<int>{0, 2, 3, Plug_eBeginOutput, Plug_eWriteImage, Plug_eWriteImage,
                              Plug_eWriteImage, Plug_eEndOutput, Plug_eTerminate}));
  EXPECT_EQ(Lines("imagewriter", "begin"),
            (std::vector<std::string>{
                "dpi 150.0 bits 32 size 4x3 word 0 delivered 0 rows 1 r1124 0 r1128 0 frame 0 "
                "pixels null"}));
  const std::vector<std::string> writes = Lines("imagewriter", "write");
  ASSERT_EQ(writes.size(), 3u);
  for (size_t y = 0; y < 3; ++y)
    EXPECT_NE(writes[y].find("delivered " + std::to_string(y) + " rows 1 "), std::string::npos) << writes[y];
  EXPECT_NE(writes[0].find("pixels set"), std::string::npos);
  EXPECT_EQ(Lines("imagewriter", "index"), (std::vector<std::string>{"0 path " + written}));
  // The file holds the rows as delivered, row 0 first.
  const std::vector<uint8_t> bytes = QuorlTempDir::ReadAll(written);
  ASSERT_EQ(bytes.size(), 48u);
  uint32_t last = 0;
  memcpy(&last, bytes.data() + 44, 4);
  EXPECT_EQ(last, 2u * 16 + 3);
  EXPECT_EQ(services.descriptions, (std::vector<std::string>{"Rendering image as ABC picture"}));
  EXPECT_EQ(services.progressEnds, 1);
  // The command ends with every library unloaded and the format list empty.
  EXPECT_FALSE(IsLoaded(folder + "/imagewriter.tni"));
  EXPECT_EQ(host.FormatCount(), 0u);
  ASSERT_EQ(services.filters.size(), 1u);
  EXPECT_EQ(services.filters[0], std::string("Picture ABC\0*.abc\0\0", 19));
}

TEST_F(PluginExportTest, OutputPathCases) {
  Install("imagewriter.tni");
  struct Case {
    const char* what;
    const char* chosen;
    std::vector<const char*> existing;
    bool answer;
    int32_t expected;
    const char* output;      // the file the writer made, or null
    const char* askedAbout;  // the file the user was asked about, or null
  };
  const std::vector<Case> cases = {
      {"no extension", "picture", {}, true, 0, "picture.abc", nullptr},
      {"another file of the new name, kept",
       "picture",
       {"picture.abc"},
       false,
       TN_ERR_CANCELLED,
       nullptr,
       "picture.abc"},
      {"another file of the new name, replaced",
       "picture",
       {"picture.abc"},
       true,
       0,
       "picture.abc",
       "picture.abc"},
      {"another extension: the chosen file stays",
       "picture.old",
       {"picture.old"},
       true,
       0,
       "picture.abc",
       nullptr},
      {"the confirmed file itself", "picture.abc", {"picture.abc"}, false, 0, "picture.abc", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string work = temp.File("out");
    fs::remove_all(work);
    fs::create_directory(work);
    for (const char* name : c.existing) std::ofstream(work + "/" + name) << "older";
    services.asked.clear();
    services.replaceAnswer = c.answer;
    ASSERT_EQ(Load(".tni"), 0);
    EXPECT_EQ(ExportStill(work + "/" + c.chosen), c.expected);
    host.FreePlugins();
    if (c.output) {
      EXPECT_EQ(fs::file_size(work + "/" + c.output), 48u);
    }
    for (const char* name : c.existing) {
      if (c.output && std::string(name) == c.output) continue;
      EXPECT_EQ(fs::file_size(work + "/" + name), 5u) << name;
    }
    const std::vector<std::string> asked =
        c.askedAbout ? std::vector<std::string>{work + "/" + c.askedAbout} : std::vector<std::string>{};
    EXPECT_EQ(services.asked, asked);
  }
}

TEST_F(PluginExportTest, DialogAndPathFailures) {
  Install("imagewriter.tni");
  ASSERT_EQ(Load(".tni"), 0);
  services.dialogResult = TN_ERR_CANCELLED;
  EXPECT_EQ(ExportStill(temp.File("picture")), TN_ERR_CANCELLED);
  services.dialogResult = 0;
  ASSERT_EQ(Load(".tni"), 0);
  // A path longer than the writer's field is a name that cannot be used, not a damaged file.
  EXPECT_EQ(ExportStill(temp.File(std::string(270, 'p'))), kResultBadName);
  ASSERT_EQ(Load(".tni"), 0);
  EXPECT_EQ(ExportStill(temp.File("picture"), 3), TN_ERR_BAD_INDEX);
  const std::vector<int> messages = Messages("imagewriter");
  EXPECT_EQ(std::count(messages.begin(), messages.end(), Plug_eBeginOutput), 0);
}

TEST_F(PluginExportTest, MovieFramesAndTheCompressionText) {
  Install("moviewriter.tnm");
  ASSERT_EQ(Load(".tnm"), 0);
  strcpy(block.reserved520, "stale");
  std::string compression;
  ASSERT_EQ(host.QueryCompressionInfo(block, 0, compression), 0);
  EXPECT_EQ(compression, "Plain frames, no compression");
  EXPECT_STREQ(block.compression, "Plain frames, no compression");
  EXPECT_EQ(Lines("moviewriter", "text520"), (std::vector<std::string>{"[]"}));
  ASSERT_EQ(host.CallPlugin(Plug_eCompressionDialog, &block, 0), 0);

  memset(&block, 0, sizeof block);
  strcpy(block.fileName, "film.xyz");
  block.dpi = 72.0f;
  block.bitsPerPixel = 32;
  block.width = 2;
  block.height = 2;
  block.rowCount = 2;
  std::vector<uint32_t> picture(4);
  block.pixels = picture.data();
  ASSERT_EQ(host.CallPlugin(Plug_eBeginOutput, &block, 0), 0);
  for (int32_t frame = 0; frame < 3; ++frame) {
    for (uint32_t i = 0; i < 4; ++i) picture[i] = uint32_t(frame * 100) + i;
    block.frame = frame;
    ASSERT_EQ(host.CallPlugin(Plug_eWriteImage, &block, 0), 0);
  }
  ASSERT_EQ(host.CallPlugin(Plug_eEndOutput, &block, 0), 0);
  host.FreePlugins();
  EXPECT_EQ(Messages("moviewriter"), (std::vector<int>{0, 2, 3, 8, 7, 11, 12, 12, 12, 13, 1}));
  const std::vector<std::string> writes = Lines("moviewriter", "write");
  ASSERT_EQ(writes.size(), 3u);
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_NE(writes[size_t(frame)].find("size 2x2 word 0 delivered 0 rows 2 r1124 0 r1128 0 frame " +
                                         std::to_string(frame) + " pixels set"),
              std::string::npos)
        << writes[size_t(frame)];
  }
  // Each frame's whole picture arrived (the checksums differ frame by frame).
  const std::vector<std::string> sums = Lines("moviewriter", "checksum");
  ASSERT_EQ(sums.size(), 3u);
  EXPECT_NE(sums[0], sums[1]);
  EXPECT_NE(sums[1], sums[2]);
  EXPECT_NE(Lines("moviewriter", "begin").at(0).find("dpi 72.0"), std::string::npos);
}

}  // namespace

namespace {

// What the system answers when asked to make the file (or, before that, whether its folder may
// be written at all): the reason a failed write is to be given.
int32_t ExportSystemsReason(const std::string& path) {
  const std::string folder = fs::path(path).parent_path().string();
  if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return kResultNoPermission;
  const int made = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (made >= 0) {
    close(made);
    unlink(path.c_str());
    return 0;
  }
  return errno == ENOENT ? kResultFileNotFound : errno == EACCES || errno == EPERM ? kResultNoPermission : 0;
}

}  // namespace

TEST(PluginWriteFailure, AFileTheSystemsOwnFoldersRefuseIsGivenTheSystemsReasonNotAFullDisk) {
  // The system's own folders have no room to count and take no new file: a writer's failed write
  // there is the system's refusal, never a full disk.
  for (const char* path : {"/proc/m.mp4", "/sys/m.mp4"}) {
    SCOPED_TRACE(path);
    if (!fs::is_directory(fs::path(path).parent_path())) continue;
    const int32_t reason = ExportSystemsReason(path);
    ASSERT_NE(reason, 0) << "the system made the file";
    EXPECT_EQ(PluginWriteFailure(TN_ERR_IO, path), reason);
  }
  // A folder that is there and writable leaves the writer's own word, and no file behind.
  QuorlTempDir dir;
  const std::string path = dir.Path() + "/m.mp4";
  EXPECT_EQ(PluginWriteFailure(TN_ERR_IO, path), TN_ERR_IO);
  EXPECT_FALSE(fs::exists(path));
}
