// Render to disk, headless with scripted save dialogs: the shipped PNG writer from the build's
// plug-in folder (sizes, rotation, pixels, resolution), the shell's command, and the ways a render
// ends early (dialog, progress, no plug-in, a writer refusing a message).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "DocWindowFixture.h"
#include "docwindow/AntiAliasingCodes.h"
#include "app/widgets/CIOProgressCanvas.h"
#include "app/widgets/CIOProgress.h"
#include "docwindow/CDocWindowPeers.h"
#include "files/documents/CDocSettings.h"
#include "quorl/CConsole.h"
#include "quorl/CImage.h"
#include "quorl/QuorlClock.h"
#include "render/CRenderSettings.h"
#include "render/CRenderWorkers.h"
#include "support/SmallFileSystem.h"

namespace {

// A PNG file read back with libpng, with its header's depth and colour type and its pHYs chunk.
struct DiskPng {
  bool ok = false;
  uint32_t width = 0, height = 0;
  int bitDepth = 0, colourType = -1;
  bool hasPhys = false;
  uint32_t physX = 0, physY = 0;
  int physUnit = -1;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, row after row

  uint32_t At(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
};

uint32_t DiskBigEndian(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

DiskPng ReadDiskPng(const std::string& path) {
  DiskPng out;
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  static const unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  if (bytes.size() < 8 || std::memcmp(data, kSignature, 8) != 0) return out;
  for (size_t at = 8; at + 12 <= bytes.size();) {
    const uint32_t length = DiskBigEndian(data + at);
    if (length > bytes.size() - at - 12) return out;
    const std::string type = bytes.substr(at + 4, 4);
    const unsigned char* chunk = data + at + 8;
    if (type == "IHDR" && length == 13) {
      out.bitDepth = chunk[8];
      out.colourType = chunk[9];
    } else if (type == "pHYs" && length == 9) {
      out.hasPhys = true;
      out.physX = DiskBigEndian(chunk);
      out.physY = DiskBigEndian(chunk + 4);
      out.physUnit = chunk[8];
    }
    at += 12 + length;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return out;
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return out;
  }
  out.width = image.width;
  out.height = image.height;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    out.pixels.push_back(uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
  out.ok = true;
  return out;
}

bool DiskFileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// A trusted folder with a copy of one test plug-in.
std::string DiskTestPlugins(const DocTempFolder& folder, const std::string& name, const char* file) {
  const std::string dir = folder.Path() + "/" + name;
  std::filesystem::create_directory(dir);
  chmod(dir.c_str(), 0755);
  std::filesystem::copy_file(std::string(TARNVALE_TEST_PLUGINS) + "/" + file, dir + "/" + file);
  chmod((dir + "/" + file).c_str(), 0755);
  return dir;
}

// The window's calls upwards; the render reports counted.
struct DiskReportPeers : CDocWindowPeers {
  int32_t reports = 0;
  void ClearRenderButtonHighlight() override {}
  int32_t ShowRenderReport(const CDocSettings&, const CRenderStats&) override {
    ++reports;
    return 0;
  }
  void ShowHelpLine(const CElementMessage&) override {}
  void SyncViewControls(const C3dBaseCamera*) override {}
  CRenderWorkers* RenderWorkers() override { return workers; }
  CRenderWorkers* workers = nullptr;  // the program's pool, when the test gives one
};

class DocDiskRender : public ::testing::Test, public DocProgram {
 public:
  DocDiskRender() {
    appl.Controller().SetCanvasFactory(kWordDocWindow, [this](CUICommandFunction& f, CResourceEnv* env) {
      return NewCanvas<CDocWindow>(f, env, &docPeers, &appl.Controller());
    });
  }

  // The shipped writers, a report after every completed render.
  static void UseShippedPlugins(CDocWindow& w) {
    w.SetPluginFolders({TARNVALE_SHIPPED_PLUGINS});
    w.Settings().Record().report = 1;
  }

  // A large render to `path` that an Escape waiting in the queue cuts short once the progress
  // window, reported to on the real clock, reads it; answers the render's code.
  int32_t RenderCutByEscape(CDocWindow& w, const std::string& path) {
    const uint32_t virtualNow = QuorlClock::Milliseconds();
    QuorlClock::UseReal();
    CEvent escape;
    escape.kind = CEvent::kKeyDown;
    escape.key = kVkEscape;
    appl.Console().Post(escape);
    headless->QueuePath(path);
    const int32_t result = w.RenderToDisk({4000, 3000}, false, 72);
    QuorlClock::UseVirtual(virtualNow);
    return result;
  }

  DocTempFolder folder;
  DiskReportPeers docPeers;
};

TEST_F(DocDiskRender, OnePixelIsOneRowAndNothingResampled) {
  const std::string path = folder.Path() + "/one.png";
  int32_t result = -1;
  uint32_t rendered = 0, resampled = 99;
  QPoint sizeAfter{};
  RunWithWindow([&](CDocWindow& w) {
    UseShippedPlugins(w);
    w.RenderSettings().options |= CRenderSettings::kAntialiasPass;
    headless->QueuePath(path);
    result = w.RenderToDisk({1, 1}, false, 72);
    rendered = w.Job().stats.pixelsRendered;
    resampled = w.Job().stats.pixelsAntialiased;
    sizeAfter = w.RenderSize();
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(result, 0);
  const DiskPng png = ReadDiskPng(path);
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, 1u);
  EXPECT_EQ(png.height, 1u);
  EXPECT_EQ(png.bitDepth, 8);
  EXPECT_EQ(png.colourType, 2) << "RGB";
  EXPECT_EQ(rendered, 1u);
  EXPECT_EQ(resampled, 0u);
  EXPECT_EQ(sizeAfter.x, 480) << "the document's render size is put back";
  EXPECT_EQ(sizeAfter.y, 360);
  EXPECT_EQ(docPeers.reports, 1);
}

TEST_F(DocDiskRender, ARotatedPictureReadsBackTurnedWithItsResolution) {
  const std::string path = folder.Path() + "/turned.png";
  int32_t result = -1;
  RunWithWindow([&](CDocWindow& w) {
    UseShippedPlugins(w);
    headless->QueuePath(path);
    result = w.RenderToDisk({640, 480}, true, 300);
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(result, 0);
  const DiskPng png = ReadDiskPng(path);
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, 480u);
  EXPECT_EQ(png.height, 640u);
  ASSERT_TRUE(png.hasPhys);
  EXPECT_EQ(png.physX, 11811u) << "300 dots per inch in dots per metre";
  EXPECT_EQ(png.physY, 11811u);
  EXPECT_EQ(png.physUnit, 1) << "metres";
}

// Output row j is the render's column W - 1 - j, top to bottom (anti-aliasing off: it compares
// other neighbours once the picture is turned).
TEST_F(DocDiskRender, TheRotatedPictureIsTheRenderTurnedLeft) {
  const std::string plainPath = folder.Path() + "/plain.png", turnedPath = folder.Path() + "/turned.png";
  int32_t plainResult = -1, turnedResult = -1;
  RunWithWindow([&](CDocWindow& w) {
    UseShippedPlugins(w);
    w.RenderSettings().options &= ~uint32_t(CRenderSettings::kAntialiasPass);
    headless->QueuePath(plainPath);
    plainResult = w.RenderToDisk({48, 32}, false, 72);
    headless->QueuePath(turnedPath);
    turnedResult = w.RenderToDisk({48, 32}, true, 72);
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  ASSERT_EQ(plainResult, 0);
  ASSERT_EQ(turnedResult, 0);
  const DiskPng plain = ReadDiskPng(plainPath), turned = ReadDiskPng(turnedPath);
  ASSERT_TRUE(plain.ok && turned.ok);
  ASSERT_EQ(turned.width, 32u);
  ASSERT_EQ(turned.height, 48u);
  size_t differing = 0, distinct = 0;
  for (uint32_t j = 0; j < 48; ++j)
    for (uint32_t i = 0; i < 32; ++i) {
      differing += turned.At(i, j) != plain.At(47 - j, i);
      distinct += turned.At(i, j) != turned.At(0, 0);
    }
  EXPECT_EQ(differing, 0u);
  EXPECT_GT(distinct, 0u) << "a picture of one colour would prove nothing";
}

// The file holds the window's render of the same picture, with and without the anti-aliasing
// pass, whichever worker traced which pixel.
TEST_F(DocDiskRender, PixelsEqualTheRenderInMemory) {
  for (const bool antialias : {false, true}) {
    SCOPED_TRACE(antialias ? "anti-aliased" : "not anti-aliased");
    const std::string path = folder.Path() + (antialias ? "/smooth.png" : "/same.png");
    std::vector<uint32_t> memory;
    int32_t passResult = -1, result = -1;
    uint32_t resampled = 0;
    RunOnHeartbeat([&](CDocWindow& w) {
      UseShippedPlugins(w);
      if (antialias)
        w.RenderSettings().options |= CRenderSettings::kAntialiasPass;
      else
        w.RenderSettings().options &= ~uint32_t(CRenderSettings::kAntialiasPass);
      ASSERT_EQ(w.SetDocumentSize(w.DocumentSize(), {96, 72}), 0);
      PressRenderButton(w, "clear & render button");
      passResult = w.RenderPass();
      const CImage& image = *w.RenderImage();
      for (size_t i = 0; i < size_t(image.Width()) * image.Height(); ++i)
        memory.push_back(image.Pixels()[i] & 0x00FFFFFFu);
      headless->QueuePath(path);
      result = w.RenderToDisk(w.RenderSize(), false, 72);
      resampled = w.Job().stats.pixelsAntialiased;
    });
    ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
    ASSERT_EQ(passResult, 0);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(resampled > 0, antialias) << "the default scene has edges to smooth";
    const DiskPng png = ReadDiskPng(path);
    ASSERT_TRUE(png.ok);
    ASSERT_EQ(png.pixels.size(), memory.size());
    size_t differing = 0;
    for (size_t i = 0; i < memory.size(); ++i) differing += png.pixels[i] != memory[i];
    EXPECT_EQ(differing, 0u);
  }
}

// The render's report counts what was sampled again: under the fine choice every pixel is traced
// with several samples, and the disk render counts each, as the window's render does.
TEST_F(DocDiskRender, TheFineChoiceCountsEveryPixelAntialiased) {
  struct Row {
    const char* what;
    AntiAliasing choice;
    bool everyPixel;
  };
  const Row rows[] = {{"fine", AntiAliasing::kFine, true}, {"off", AntiAliasing::kOff, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string path = folder.Path() + "/" + r.what + ".png";
    int32_t result = -1;
    uint32_t rendered = 0, resampled = 0;
    RunWithWindow([&](CDocWindow& w) {
      UseShippedPlugins(w);
      CElementMessage choose(CElementMessage::kUsed, "render options menu", nullptr, "doc window",
                             CElementMessage::kBroadcast);
      choose.data[0] = intptr_t(AntiAliasCommandCode(r.choice));
      w.SetRenderOption(choose);
      headless->QueuePath(path);
      result = w.RenderToDisk({24, 18}, false, 72);
      rendered = w.Job().stats.pixelsRendered;
      resampled = w.Job().stats.pixelsAntialiased;
    });
    ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
    ASSERT_EQ(result, 0);
    EXPECT_EQ(rendered, 24u * 18u);
    EXPECT_EQ(resampled, r.everyPixel ? 24u * 18u : 0u);
  }
}

// Render to disk traces on the workers the program keeps for the window's renders, a band of
// rows at a time: every worker thread of the machine takes part.
TEST_F(DocDiskRender, TheRenderTracesOnTheProgramsWorkers) {
  if (CRenderWorkers::MachineCount() < 2) GTEST_SKIP() << "one core: no worker threads";
  CRenderWorkers pool(CRenderWorkers::MachineCount());
  docPeers.workers = &pool;
  const std::string path = folder.Path() + "/shared.png";
  int32_t result = -1;
  uint32_t rendered = 0;
  RunWithWindow([&](CDocWindow& w) {
    UseShippedPlugins(w);
    headless->QueuePath(path);
    result = w.RenderToDisk({200, 150}, false, 72);
    rendered = w.Job().stats.pixelsRendered;
  });
  docPeers.workers = nullptr;
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(rendered, 200u * 150u) << "each pixel traced once";
  EXPECT_EQ(pool.Threads(), size_t(CRenderWorkers::MachineCount() - 1));
  const DiskPng png = ReadDiskPng(path);
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.height, 150u);
}

// Each way out before the last row: its answer, no file left, no report, the render size back.
TEST_F(DocDiskRender, EarlyEndsAnswerTheirCodeAndLeaveNoFile) {
  struct Case {
    const char* what;
    const char* plugin;  // the only test plug-in in the folder; null: the shipped folder
    const char* file;    // "" cancels the dialog
    int32_t result;
  };
  const std::vector<Case> cases = {
      {"the dialog cancelled", nullptr, "", 24},
      {"no image plug-in", "importer.tno", "none.png", 103},
      {"the writer refuses to begin", "refusebegin.tni", "begin.qrs", 7},
      {"the writer refuses a row", "refuserow.tni", "row.qrs", 7},
      {"the writer refuses to end", "refuseend.tni", "end.qrs", 7},
  };
  std::vector<int32_t> results;
  std::vector<QPoint> sizes;
  RunWithWindow([&](CDocWindow& w) {
    UseShippedPlugins(w);
    int n = 0;
    for (const Case& c : cases) {
      if (c.plugin)
        w.SetPluginFolders({DiskTestPlugins(folder, "plugins" + std::to_string(n++), c.plugin)});
      else
        w.SetPluginFolders({TARNVALE_SHIPPED_PLUGINS});
      headless->QueuePath(c.file[0] ? folder.Path() + "/" + c.file : std::string());
      results.push_back(w.RenderToDisk({8, 6}, false, 72));
      sizes.push_back(w.RenderSize());
    }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  ASSERT_EQ(results.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(results[i], cases[i].result);
    if (cases[i].file[0]) {
      EXPECT_FALSE(DiskFileExists(folder.Path() + "/" + cases[i].file));
    }
    EXPECT_EQ(sizes[i].x, 480);
    EXPECT_EQ(sizes[i].y, 360);
  }
  EXPECT_EQ(docPeers.reports, 0);
}

// Sizes the export dialog lets through but the render does not take are too large, in words,
// before any file is asked for; the document keeps its size.
TEST_F(DocDiskRender, APictureBeyondTheLargestRenderIsTooLarge) {
  const std::vector<QPoint> sizes = {{65535, 49151}, {CDocSettings::kMaxSide + 1, 1}, {12000, 9000}};
  std::vector<int32_t> results;
  QPoint after;
  RunWithWindow([&](CDocWindow& w) {
    UseShippedPlugins(w);
    for (const QPoint size : sizes) results.push_back(w.RenderToDisk(size, false, 72));
    after = w.RenderSize();
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(results, std::vector<int32_t>(sizes.size(), kResultTooLarge));
  EXPECT_EQ(after.x, 480);
  EXPECT_EQ(after.y, 360);
  EXPECT_EQ(docPeers.reports, 0);
}

// The progress window is reported to on the real clock (half a second in); Escape there stops
// the render, and the rows already written go with the file.
TEST_F(DocDiskRender, EscapeInTheProgressCancelsAndDeletesTheFile) {
  const std::string path = folder.Path() + "/big.png";
  int32_t result = -1;
  uint32_t rendered = 0;
  RunWithWindow([&](CDocWindow& w) {
    UseShippedPlugins(w);
    result = RenderCutByEscape(w, path);
    rendered = w.Job().stats.pixelsRendered;
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(result, 24);
  EXPECT_LT(rendered, 4000u * 3000u);
  EXPECT_FALSE(DiskFileExists(path));
  EXPECT_EQ(docPeers.reports, 0);
}

// What the progress window shows while a large anti-aliased render runs, seen at each of its
// looks at the queue: the percent is the share of the picture's pixels traced, so it never falls
// and is at least the share of the rows above the row its line names. The waves of a water plane
// near the horizon want much anti-aliasing, which runs between the tracing of each band: turned,
// every band crosses the horizon. After enough looks Escape ends the render.
TEST_F(DocDiskRender, TheProgressCountsThePixelsTracedAndNeverFalls) {
  constexpr size_t kLooks = 16;
  constexpr QPoint kSize{4000, 6000};
  struct Seen {
    int32_t percent;
    std::string line;
  };
  std::vector<Seen> seen;
  const std::string path = folder.Path() + "/progress.png";
  int32_t result = -1;
  // Run from a heartbeat, the steps fire at the window's looks at the queue, at most one each (the
  // next is due later); they end with the render.
  bool rendering = false;
  std::function<void(CConsole&)> look = [&](CConsole& c) {
    if (!rendering) return;
    CIOProgressCanvas* window = appl.IOProgress().Window();
    if (window && window->Visible() && (seen.empty() || seen.back().line != window->Status()))
      seen.push_back({window->Percent(), window->Status()});
    if (seen.size() < kLooks) {
      headless->Schedule(QuorlClock::Milliseconds() + 20, look);
      return;
    }
    CEvent escape;
    escape.kind = CEvent::kKeyDown;
    escape.key = kVkEscape;
    c.Post(escape);
    rendering = false;
  };
  RunOnHeartbeat([&](CDocWindow& w) {
    UseShippedPlugins(w);
    ASSERT_EQ(w.CreateWaterPlane(), 0);
    w.RenderSettings().options |= CRenderSettings::kAntialiasPass;
    const uint32_t virtualNow = QuorlClock::Milliseconds();
    QuorlClock::UseReal();
    rendering = true;
    headless->Schedule(QuorlClock::Milliseconds(), look);
    headless->QueuePath(path);
    result = w.RenderToDisk(kSize, true, 72);
    rendering = false;
    QuorlClock::UseVirtual(virtualNow);
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_TRUE(result == 24 || result == 0) << "Escape ended the render, or it ended first: " << result;
  ASSERT_GE(seen.size(), kLooks / 4) << "the progress was not seen often enough";
  int32_t before = 0;
  for (const Seen& s : seen) {
    SCOPED_TRACE(s.line);
    // The line's numbers: the percent, the row and the column.
    std::vector<int64_t> numbers;
    for (size_t i = 0; i < s.line.size();) {
      if (!std::isdigit(static_cast<unsigned char>(s.line[i]))) {
        ++i;
        continue;
      }
      size_t end = i;
      while (end < s.line.size() && std::isdigit(static_cast<unsigned char>(s.line[end]))) ++end;
      numbers.push_back(std::stoll(s.line.substr(i, end - i)));
      i = end;
    }
    ASSERT_EQ(numbers.size(), 3u);
    EXPECT_EQ(numbers[0], s.percent) << "the line and the bar say the same";
    EXPECT_GE(s.percent, before) << "the progress fell back";
    // Turned, the picture has a row for each column of the render.
    EXPECT_GE(s.percent, numbers[1] * 100 / kSize.x) << "the rows above the line's row are all traced";
    before = s.percent;
  }
}

// A picture the export would replace stays as it was when the export is cut short, and nothing
// of the unfinished picture is left beside it; a finished export replaces it.
TEST_F(DocDiskRender, ACutShortExportKeepsThePictureItWouldReplace) {
  const std::string path = folder.Path() + "/kept.png";
  const std::string before = "the picture of an earlier export";
  std::ofstream(path, std::ios::binary) << before;
  int32_t cut = -1, finished = -1;
  std::string afterCut;
  std::vector<std::string> namesAfterCut;
  RunWithWindow([&](CDocWindow& w) {
    UseShippedPlugins(w);
    cut = RenderCutByEscape(w, path);
    std::ifstream in(path, std::ios::binary);
    afterCut.assign(std::istreambuf_iterator<char>(in), {});
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
      namesAfterCut.push_back(entry.path().filename().string());
    headless->QueuePath(path);
    finished = w.RenderToDisk({8, 6}, false, 72);
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(cut, 24);
  EXPECT_EQ(afterCut, before);
  EXPECT_EQ(namesAfterCut, std::vector<std::string>{"kept.png"});
  EXPECT_EQ(finished, 0);
  const DiskPng png = ReadDiskPng(path);
  EXPECT_TRUE(png.ok);
  EXPECT_EQ(png.width, 8u);
}

// Through a symbolic link the picture the link names stays as it was while the render runs and
// when it is cut short; a finished render replaces that picture and the link stays a link.
TEST_F(DocDiskRender, ThroughALinkThePictureItNamesIsReplacedOnlyWhenWhole) {
  std::filesystem::create_directory(folder.Path() + "/pictures");
  const std::string good = folder.Path() + "/pictures/good.png", link = folder.Path() + "/link.png";
  const std::string before = "a good picture made earlier";
  std::ofstream(good, std::ios::binary) << before;
  std::filesystem::create_symlink("pictures/good.png", link);
  int32_t cut = -1, finished = -1;
  std::string afterCut;
  bool linkAfterCut = false;
  RunWithWindow([&](CDocWindow& w) {
    UseShippedPlugins(w);
    cut = RenderCutByEscape(w, link);
    std::ifstream in(good, std::ios::binary);
    afterCut.assign(std::istreambuf_iterator<char>(in), {});
    linkAfterCut = std::filesystem::is_symlink(link);
    headless->QueuePath(link);
    finished = w.RenderToDisk({8, 6}, false, 72);
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(cut, 24);
  EXPECT_EQ(afterCut, before) << "the cut render spoilt the picture the link names";
  EXPECT_TRUE(linkAfterCut);
  EXPECT_EQ(finished, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link was replaced by the picture";
  const DiskPng png = ReadDiskPng(good);
  EXPECT_TRUE(png.ok);
  EXPECT_EQ(png.width, 8u);
  size_t beside = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path() + "/pictures")) {
    (void)entry;
    ++beside;
  }
  EXPECT_EQ(beside, 1u) << "a partial file was left";
}

// A disk that fills up while the picture is written: the render stops with the full disk's own
// code (not a refused write), the picture that was there stays whole and nothing of the
// unfinished one is left beside it.
TEST_F(DocDiskRender, AFullDiskIsNamedAndKeepsThePictureItWouldReplace) {
  const std::string small = folder.Path() + "/small";
  std::filesystem::create_directory(small);
  const SmallFileSystem disk(small, 16 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "a small file system cannot be mounted here (" << disk.Why() << ")";
  const std::string path = small + "/kept.png";
  const std::string before = "the picture of an earlier render";
  std::ofstream(path, std::ios::binary) << before;
  int32_t result = -1;
  RunWithWindow([&](CDocWindow& w) {
    UseShippedPlugins(w);
    headless->QueuePath(path);
    result = w.RenderToDisk({1200, 900}, false, 72);
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(result, -34) << "the full disk is not named";
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(std::string((std::istreambuf_iterator<char>(in)), {}) == before) << "the old picture is gone";
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(small))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"kept.png"}) << "a partial file was left";
  EXPECT_EQ(docPeers.reports, 0);
}

// A name that is no plain file (a pipe, also through a link) is refused before any writer opens
// it: the render answers -1302 at once and the pipe stays a pipe with nothing written into it.
TEST_F(DocDiskRender, APipeIsRefusedBeforeAnyWriterOpensIt) {
  const std::string pipe = folder.Path() + "/pipe.png", link = folder.Path() + "/topipe.png";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::filesystem::create_symlink("pipe.png", link);
  // A reader, so that a writer opening the pipe would write into it rather than wait for good.
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::vector<int32_t> results;
  size_t keysLeft = 0;
  RunWithWindow([&](CDocWindow& w) {
    UseShippedPlugins(w);
    for (const std::string& path : {pipe, link}) {
      headless->QueuePath(path);
      results.push_back(w.RenderToDisk({8, 6}, false, 72));
    }
    // Chosen without the extension the writer adds: refused too, with no question to replace it
    // first (the Escape typed ahead stays unanswered).
    CEvent key;
    key.kind = CEvent::kKeyDown;
    key.key = kVkEscape;
    appl.Console().Post(key);
    headless->QueuePath(folder.Path() + "/pipe");
    results.push_back(w.RenderToDisk({8, 6}, false, 72));
    keysLeft = appl.Console().QueuedEvents();
    appl.Console().FlushQueue();
  });
  char got[8];
  const ssize_t read = ::read(reader, got, sizeof got);
  close(reader);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(results, (std::vector<int32_t>{-1302, -1302, -1302}));
  EXPECT_EQ(keysLeft, 1u) << "a question to replace the pipe took the key";
  EXPECT_LE(read, 0) << "bytes went into the pipe";
  struct stat st;
  ASSERT_EQ(lstat(pipe.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(docPeers.reports, 0);
}

// The writer names the picture with its own extension; when that name is a file the user did not
// choose, the program asks before replacing it: Return replaces, Escape keeps it and cancels.
TEST_F(DocDiskRender, AWriterRenamingOntoAnotherFileAsksBeforeReplacingIt) {
  struct Case {
    const char* name;
    int32_t key;
    int32_t result;
    bool replaced;
  };
  const Case cases[] = {{"return", kVkReturn, 0, true}, {"escape", kVkEscape, 24, false}};
  const std::string before = "a file the user did not choose";
  struct Outcome {
    int32_t result = -1;
    size_t queuedAfter = 99;
  };
  std::vector<Outcome> outcomes;
  RunWithWindow([&](CDocWindow& w) {
    UseShippedPlugins(w);
    for (const Case& c : cases) {
      const std::string stem = folder.Path() + "/" + c.name;
      std::ofstream(stem + ".png", std::ios::binary) << before;
      CEvent key;
      key.kind = CEvent::kKeyDown;
      key.key = c.key;
      appl.Console().Post(key);
      headless->QueuePath(stem + ".bmp");
      Outcome o;
      o.result = w.RenderToDisk({8, 6}, false, 72);
      o.queuedAfter = appl.Console().QueuedEvents();
      appl.Console().FlushQueue();
      outcomes.push_back(o);
    }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  ASSERT_EQ(outcomes.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string stem = folder.Path() + "/" + c.name;
    EXPECT_EQ(outcomes[i].result, c.result);
    EXPECT_EQ(outcomes[i].queuedAfter, 0u) << "the question took the key";
    EXPECT_FALSE(DiskFileExists(stem + ".bmp"));
    if (c.replaced) {
      const DiskPng png = ReadDiskPng(stem + ".png");
      EXPECT_TRUE(png.ok);
      EXPECT_EQ(png.width, 8u);
    } else {
      std::ifstream in(stem + ".png", std::ios::binary);
      EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), before);
    }
  }
}

// The Render menu's command writes the document's render size at 72 dots per inch.
TEST_F(DocDiskRender, TheShellsCommandWritesTheDocumentsRenderSize) {
  const std::string path = folder.Path() + "/command.png";
  int32_t handled = -1;
  std::string description;
  RunWithWindow([&](CDocWindow& w) {
    UseShippedPlugins(w);
    ASSERT_EQ(w.SetDocumentSize(w.DocumentSize(), {40, 30}), 0);
    headless->QueuePath(path);
    handled = appl.Controller().DoCommand(MakeFourCC("drnd"));
    if (CIOProgressCanvas* window = appl.IOProgress().Window()) description = window->Description();
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(handled, 26);
  const DiskPng png = ReadDiskPng(path);
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, 40u);
  EXPECT_EQ(png.height, 30u);
  EXPECT_EQ(png.physX, 2835u);
  EXPECT_EQ(description, "Render to Disk") << "the \"plugin text\" list's entry 6";
}

}  // namespace
