// Movie output: the messages a movie sends, the status line, the failures, the cancel-render
// dialog during a frame, and the shipped movie writer's files read back with libavformat.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "DocWindowFixture.h"
#include "docwindow/CWireframeView.h"
#include "materials/C3dBaseMaterial.h"
#include "objects/C3dCube.h"
#include "docwindow/realtime/CRealtimeView.h"
#include "docwindow/CCancelRenderDialog.h"
#include "docwindow/CDocWindowPeers.h"
#include "docwindow/MovieStatusText.h"
#include "files/plugins/CPluginHost.h"
#include "quorl/CConsole.h"
#include "quorl/CImage.h"
#include "quorl/CProgress.h"
#include "quorl/QuorlClock.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CTimeContext.h"
#include "support/SmallFileSystem.h"

namespace {

// The window's upward calls during a movie: the request it reads, and what it shows.
struct MoviePeers : CDocWindowPeers {
  CMovieRequest request;
  PlugOutputBlock block{};
  bool hasRequest = false;
  CDocWindow* window = nullptr;
  std::vector<std::string> statuses;
  // The render image at every status line: after frame n it is frame n's render.
  std::vector<std::vector<uint32_t>> renders;
  std::vector<bool> progressModes;
  int32_t timeTexts = 0;
  int32_t reports = 0;
  uint32_t playingDuring = 0xFF;  // bit 0 of the animation mode at the last status line
  bool realtimePlaybackDuring = false;

  void ClearRenderButtonHighlight() override {}
  int32_t ShowRenderReport(const CDocSettings&, const CRenderStats&) override {
    ++reports;
    return 0;
  }
  void ShowHelpLine(const CElementMessage&) override {}
  void SyncViewControls(const C3dBaseCamera*) override {}
  int32_t MovieRequest(CMovieRequest& out) override {
    if (!hasRequest) return 1;
    out = request;
    return 0;
  }
  void ShowMovieProgress(bool on) override { progressModes.push_back(on); }
  void SetMovieStatus(const std::string& line) override {
    statuses.push_back(line);
    playingDuring = CDocumentModel::AnimationMode() & 1u;
    realtimePlaybackDuring = CRealtimeView::PlaybackMode();
    const CImage* image = window ? window->RenderImage() : nullptr;
    renders.emplace_back(
        image ? std::vector<uint32_t>(image->Pixels(),
                                      image->Pixels() + size_t(image->Width()) * size_t(image->Height()))
              : std::vector<uint32_t>());
  }
  void SetTimeDisplayText(const char* text) override {
    ++timeTexts;
    lastTimeText = text ? text : "";
    // The display is set as each frame begins: the frame then takes this long on the clock.
    if (frameMs && QuorlClock::IsVirtual()) QuorlClock::Advance(frameMs);
  }
  std::string lastTimeText;
  uint32_t frameMs = 0;

  void Ask(const std::string& path, double start, double end) {
    std::memset(&block, 0, sizeof block);
    std::strncpy(block.path, path.c_str(), sizeof block.path - 1);
    request = {0, &block, start, end};
    hasRequest = true;
  }
};

class MovieProgram : public DocProgram {
 public:
  MovieProgram() {
    appl.Controller().SetCanvasFactory(kWordDocWindow, [this](CUICommandFunction& f, CResourceEnv* env) {
      auto w = NewCanvas<CDocWindow>(f, env, &moviePeers, &appl.Controller());
      moviePeers.window = w.get();
      return std::unique_ptr<CPaletteCanvas>(std::move(w));
    });
  }
  MoviePeers moviePeers;
};

class DocMovie : public ::testing::Test, public MovieProgram {};

// A trusted folder holding copies of the named plug-ins.
std::string MoviePluginFolder(const DocTempFolder& folder, const std::vector<std::string>& files) {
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

const std::string kTestMovieWriter = std::string(TARNVALE_TEST_PLUGINS) + "/moviewriter.tnm";
const std::string kShippedMovieWriter = std::string(TARNVALE_SHIPPED_PLUGINS) + "/moviewriter.tnm";

std::vector<std::string> MovieLogLines(const std::string& pluginDir) {
  std::ifstream in(pluginDir + "/moviewriter.log");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int32_t CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  int32_t n = 0;
  for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0;
  return n;
}

// The checksums the test writer logged, one per frame handed on.
std::vector<std::string> FrameChecksums(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.rfind("checksum ", 0) == 0) out.push_back(l.substr(9));
  return out;
}

// What libavformat reads back from a movie file.
struct DecodedMovie {
  bool opened = false;
  int32_t frames = 0, width = 0, height = 0;
  AVRational rate{0, 1};
  AVCodecID codec = AV_CODEC_ID_NONE;
  double firstTime = -1.0;       // seconds of the first frame shown
  std::vector<uint32_t> middle;  // 0x00RRGGBB of the middle frame at the pixels asked for
};

DecodedMovie DecodeMovie(const std::string& path, const std::vector<QPoint>& at = {}) {
  DecodedMovie out;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return out;
  out.opened = true;
  avformat_find_stream_info(format, nullptr);
  const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (video < 0) {
    avformat_close_input(&format);
    return out;
  }
  AVStream* stream = format->streams[video];
  out.codec = stream->codecpar->codec_id;
  out.rate = stream->avg_frame_rate;
  const AVCodec* decoder = avcodec_find_decoder(out.codec);
  AVCodecContext* codec = avcodec_alloc_context3(decoder);
  avcodec_parameters_to_context(codec, stream->codecpar);
  avcodec_open2(codec, decoder, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::vector<std::vector<uint8_t>> pictures;  // RGB24 of every frame
  int stride = 0;
  auto take = [&] {
    while (avcodec_receive_frame(codec, frame) == 0) {
      if (pictures.empty()) out.firstTime = double(frame->best_effort_timestamp) * av_q2d(stream->time_base);
      out.width = frame->width;
      out.height = frame->height;
      // swscale converts the last pixels of a row only into rows of an aligned length.
      stride = (frame->width * 3 + 63) & ~63;
      std::vector<uint8_t> rgb(size_t(stride) * size_t(frame->height));
      SwsContext* sws =
          sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                         frame->height, AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr);
      uint8_t* planes[1] = {rgb.data()};
      const int strides[1] = {stride};
      sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
      sws_freeContext(sws);
      pictures.push_back(std::move(rgb));
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == video) avcodec_send_packet(codec, packet);
    av_packet_unref(packet);
    take();
  }
  avcodec_send_packet(codec, nullptr);
  take();
  out.frames = int32_t(pictures.size());
  if (!pictures.empty()) {
    const std::vector<uint8_t>& middle = pictures[pictures.size() / 2];
    for (QPoint p : at) {
      const size_t i = size_t(std::clamp(p.y, 0, out.height - 1)) * size_t(stride) +
                       size_t(std::clamp(p.x, 0, out.width - 1)) * 3;
      out.middle.push_back(uint32_t(middle[i]) << 16 | uint32_t(middle[i + 1]) << 8 | middle[i + 2]);
    }
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
  return out;
}

// A plain red cube in the document, so that a frame shows it by its colour alone.
C3dObject* AddRedCube(CDocWindow& w) {
  C3dObject* cube = C3dCube::Create();
  w.Model().Elements().Add(cube);
  C3dBaseMaterial* m = C3dBaseMaterial::Create();
  m->ColorChannel(0).value[0] = 1.0f;
  m->ColorChannel(0).value[1] = m->ColorChannel(0).value[2] = 0.0f;
  cube->SetMaterial(m);
  return cube;
}

int32_t LargestChannelDifference(uint32_t a, uint32_t b) {
  int32_t d = 0;
  for (int shift : {0, 8, 16})
    d = std::max(d, std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF)));
  return d;
}

TEST(MovieStatusText, ElapsedRemainingAndTheLine) {
  const struct {
    uint32_t seconds;
    const char* text;
  } elapsed[] = {{0, "00:00"},          {65, "01:05"},       {3725, "1:02:05"},
                 {90061, "1:01:01:01"}, {36000, "10:00:00"}, {2 * 86400 + 11 * 3600 + 5, "2:11:00:05"}};
  for (const auto& c : elapsed) EXPECT_EQ(FormatElapsed(c.seconds), c.text) << c.seconds;

  // Two frames into a ten-frame range after 30 seconds: 15 a frame, eight to go.
  MovieProgress p{100, 110, 102, 30000, 75};
  EXPECT_EQ(MovieRemainingText(p, "Calculating..."), "02:00");
  EXPECT_EQ(FormatMovieStatus("%s elapsed, %s left: frame %ld of %ld (%ld%%)", p, "?"),
            "01:15 elapsed, 02:00 left: frame 3 of 10 (20%)");
  p.currentFrame = 100;
  EXPECT_EQ(MovieRemainingText(p, "Calculating..."), "Calculating...");
  // A clock before the range counts as the start; an empty range as one frame.
  p.currentFrame = 90;
  p.endFrame = 100;
  EXPECT_EQ(FormatMovieStatus("%ld/%ld %ld%%", p, "-"), "01:15/- 1%");
  // A damaged format: unknown conversions stay as written, extra ones find nothing more.
  EXPECT_EQ(FormatMovieStatus("%n%x %d %s %s %s %s %s", p, "c"), "%n%x 01:15 c 1 1 0 %s");
}

TEST_F(DocMovie, OneFrameSendsEachMessageOnceAndRestoresTheDocument) {
  DocTempFolder folder;
  const std::string plugins = MoviePluginFolder(folder, {kTestMovieWriter});
  int32_t result = -1;
  double rangeStart = -1, rangeEnd = -1;
  int32_t report = -1;
  uint32_t animation = 1;
  RunWithWindow([&](CDocWindow& w) {
    w.SetPluginFolders({plugins});
    w.SetDocumentSize({40, 30}, {40, 30});
    CTimeContext& clock = w.Model().Clock();
    clock.SetFrameRate(10);
    clock.rangeStartSeconds = 0.5;
    clock.rangeEndSeconds = 2.0;
    w.Settings().Record().report = 1;
    moviePeers.Ask(folder.Path() + "/one.raw", 0.0, 0.1);
    result = w.RenderMovie(false);
    rangeStart = clock.rangeStartSeconds;
    rangeEnd = clock.rangeEndSeconds;
    report = w.Settings().Record().report;
    animation = CDocumentModel::AnimationMode();
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(result, 0);
  const std::vector<std::string> log = MovieLogLines(plugins);
  EXPECT_EQ(CountPrefix(log, "msg 11 "), 1);
  EXPECT_EQ(CountPrefix(log, "msg 12 "), 1);
  EXPECT_EQ(CountPrefix(log, "msg 13 "), 1);
  EXPECT_EQ(CountPrefix(log, "begin dpi 72.0 bits 32 size 40x30 word 160 delivered 0 rows 30"), 1);
  EXPECT_EQ(
      CountPrefix(log,
                  "write dpi 72.0 bits 32 size 40x30 word 160 delivered 0 rows 30 r1124 0 r1128 0 frame 0 "
                  "pixels set"),
      1);
  ASSERT_FALSE(moviePeers.statuses.empty());
  EXPECT_NE(moviePeers.statuses.back().find("frame 1 of 1"), std::string::npos) << moviePeers.statuses.back();
  EXPECT_NE(moviePeers.statuses.front().find("Calculating..."), std::string::npos)
      << moviePeers.statuses.front();
  EXPECT_EQ(moviePeers.progressModes, (std::vector<bool>{true, false}));
  // The frame's time, then the document's own time again.
  EXPECT_EQ(moviePeers.timeTexts, 2);
  EXPECT_DOUBLE_EQ(rangeStart, 0.5);
  EXPECT_DOUBLE_EQ(rangeEnd, 2.0);
  EXPECT_EQ(report, 1);
  EXPECT_EQ(moviePeers.reports, 0) << "a movie's frames bring up no render report";
  EXPECT_EQ(animation & 1u, 0u);
}

// After a movie the document is back at the time it showed before, and the clock display says
// so. Frames of under a second each still add up: the status line says the time left.
TEST_F(DocMovie, AMovieGivesTheTimeBackAndCountsTheTimeLeftOfShortFrames) {
  DocTempFolder folder;
  const std::string plugins = MoviePluginFolder(folder, {kTestMovieWriter});
  int32_t result = -1;
  double clockAfter = -1;
  uint32_t frameAfter = 0, frameBefore = 1;
  std::string shownAfter, expectedShown;
  RunWithWindow([&](CDocWindow& w) {
    w.SetPluginFolders({plugins});
    w.SetDocumentSize({40, 30}, {40, 30});
    CTimeContext& clock = w.Model().Clock();
    clock.SetFrameRate(10);
    clock.SetDuration(4.0, false);
    clock.SetClockTime(1.3, false);
    frameBefore = clock.currentFrame;
    expectedShown = clock.FormatCurrentTime();
    moviePeers.frameMs = 700;
    moviePeers.Ask(folder.Path() + "/ten.raw", 0.0, 1.0);
    result = w.RenderMovie(false);
    clockAfter = clock.clockTime;
    frameAfter = clock.currentFrame;
    shownAfter = moviePeers.lastTimeText;
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(result, 0);
  EXPECT_DOUBLE_EQ(clockAfter, 1.3) << "the movie left the clock at its last frame";
  EXPECT_EQ(frameAfter, frameBefore);
  EXPECT_EQ(shownAfter, expectedShown) << "the clock display shows another time";
  // Ten frames of 0.7 s: after the first, nine are left, 6.3 s.
  bool sixLeft = false;
  for (const std::string& line : moviePeers.statuses) sixLeft |= line.find("00:06 left") != std::string::npos;
  EXPECT_TRUE(sixLeft) << (moviePeers.statuses.size() > 1 ? moviePeers.statuses[1] : std::string());
  // Only the first frame (still calculating) and the last (nothing left) may say no time is left.
  for (const std::string& line : moviePeers.statuses) {
    const bool firstOrLast =
        line.find("frame 1 of") != std::string::npos || line.find("frame 10 of") != std::string::npos;
    if (!firstOrLast) {
      EXPECT_EQ(line.find("00:00 left"), std::string::npos) << line;
    }
  }
}

// The "render movie" message: a ray-traced movie hands on the render image; with the class "wire"
// the frames are the editing view's picture (the document size), drawn with the sky and sun left
// as they are.
TEST_F(DocMovie, TheRenderMovieMessageChoosesRenderOrViewFrames) {
  const struct {
    const char* cls;
    const char* size;
    uint32_t display;
    uint32_t playing;
  } cases[] = {{nullptr, "size 20x10 ", CDocWindow::kRenderDisplay, 0},
               {"wire", "size 40x30 ", CDocWindow::kSceneView, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cls ? c.cls : "render");
    MovieProgram run;
    DocTempFolder folder;
    const std::string plugins = MoviePluginFolder(folder, {kTestMovieWriter});
    int32_t answer = -1;
    uint32_t display = 0, playingAfter = 1;
    run.RunWithWindow([&](CDocWindow& w) {
      w.SetPluginFolders({plugins});
      w.SetDocumentSize({40, 30}, {20, 10});
      run.moviePeers.Ask(folder.Path() + "/frames.raw", 0.0, 0.0);
      CElementMessage m(CElementMessage::kUsed, "render movie", c.cls, CDocWindow::kCanvasName,
                        CElementMessage::kBroadcast);
      answer = w.HandleElementMessage(m);
      display = w.DisplayMode();
      playingAfter = CDocumentModel::AnimationMode() & 1u;
    });
    ASSERT_EQ(run.runResult, 0);
    EXPECT_EQ(answer, 26);
    EXPECT_TRUE(display & c.display);
    EXPECT_EQ(run.moviePeers.playingDuring, c.playing);
    EXPECT_EQ(playingAfter, 0u);
    const std::vector<std::string> log = MovieLogLines(plugins);
    EXPECT_EQ(CountPrefix(log, std::string("write dpi 72.0 bits 32 ") + c.size), 1);
  }
}

// Shown in the real-time view, the editing view's frames are the view's picture, drawn in
// playback (without marks); playback ends with the movie.
TEST_F(DocMovie, ViewFramesOfTheRealtimeViewAreItsPicture) {
  DocTempFolder folder;
  const std::string plugins = MoviePluginFolder(folder, {kTestMovieWriter});
  int32_t result = -1;
  bool playbackAfter = true, samePicture = false;
  uint32_t middle = 0, wireMiddle = 0;
  RunWithWindow([&](CDocWindow& w) {
    w.SetPluginFolders({plugins});
    w.SetDocumentSize({80, 60}, {80, 60});
    C3dObject* cube = AddRedCube(w);
    C3dVector at;
    w.WireframeView()->CameraToWorld().TransformPoint(C3dVector(0.0, 0.0, 10.0), at);
    cube->SetSize(C3dVector(3.0, 3.0, 3.0));
    cube->SetWorldPosition(at);
    w.RebuildObjectLists(true);
    w.RedrawView(true);
    w.UpdateView(false);
    wireMiddle = w.ViewImage()->Pixel(40, 30);
    ASSERT_EQ(w.StartRealtimeDisplay(0, CRealtimeView::kFilled), 0);
    moviePeers.Ask(folder.Path() + "/view.raw", 0.0, 0.1);
    result = w.RenderMovie(true);
    playbackAfter = CRealtimeView::PlaybackMode();
    const CImage& picture = CRealtimeView::Instance()->Destination();
    const CImage& frame = *w.ViewImage();
    samePicture = picture.Width() == frame.Width() && picture.Height() == frame.Height();
    for (int32_t y = 0; samePicture && y < frame.Height(); ++y)
      for (int32_t x = 0; samePicture && x < frame.Width(); ++x)
        samePicture = picture.Pixel(x, y) == frame.Pixel(x, y);
    middle = frame.Pixel(40, 30);
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(moviePeers.realtimePlaybackDuring);
  EXPECT_FALSE(playbackAfter);
  EXPECT_TRUE(samePicture);
  EXPECT_NE(middle, wireMiddle) << "not the wireframe drawing";
  EXPECT_GT((middle >> 16) & 0xFF, 2 * ((middle >> 8) & 0xFF)) << "the shaded red cube";
}

// The mean column of the picture's red pixels (the red cube), -1 when none shows.
double RedColumn(const std::vector<uint32_t>& pixels, int32_t width) {
  double sum = 0.0;
  int32_t count = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    const int32_t r = int32_t((pixels[i] >> 16) & 0xFF), g = int32_t((pixels[i] >> 8) & 0xFF);
    if (r > 60 && r > 2 * g) {
      sum += double(int32_t(i) % width);
      ++count;
    }
  }
  return count > 0 ? sum / count : -1.0;
}

// A ray-traced movie renders each frame at its own time: a cube keyed from the left of the view
// to its right crosses the frames handed on, each frame the render of that time.
TEST_F(DocMovie, RenderedFramesFollowTheKeysOfTheirTimes) {
  DocTempFolder folder;
  const std::string plugins = MoviePluginFolder(folder, {kTestMovieWriter});
  int32_t result = -1;
  constexpr int32_t kWidth = 80;
  RunWithWindow([&](CDocWindow& w) {
    w.SetPluginFolders({plugins});
    w.SetDocumentSize({kWidth, 60}, {kWidth, 60});
    CTimeContext& clock = w.Model().Clock();
    clock.SetFrameRate(2);
    clock.SetDuration(1.5, false);
    C3dObject* cube = AddRedCube(w);
    cube->SetSize(C3dVector(2.0, 2.0, 2.0));
    const C3dMatrix& toWorld = w.WireframeView()->CameraToWorld();
    C3dVector left, right;
    toWorld.TransformPoint(C3dVector(-3.0, 0.0, 12.0), left);
    toWorld.TransformPoint(C3dVector(3.0, 0.0, 12.0), right);
    bool changed = false;
    cube->SetWorldPosition(left);
    ASSERT_EQ(cube->SetKey(0.0, changed, C3dObject::kParamPosition), 0);
    cube->SetWorldPosition(right);
    ASSERT_EQ(cube->SetKey(1.5, changed, C3dObject::kParamPosition), 0);
    w.RebuildObjectLists(true);
    moviePeers.Ask(folder.Path() + "/crossing.raw", 0.0, 2.0);
    result = w.RenderMovie(false);
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(result, 0);
  // The first status line comes before any frame; each later one follows the frame it counts.
  ASSERT_EQ(moviePeers.renders.size(), 5u) << "frames at 0, 0.5, 1 and 1.5 s";
  std::vector<double> columns;
  for (size_t i = 1; i < moviePeers.renders.size(); ++i)
    columns.push_back(RedColumn(moviePeers.renders[i], kWidth));
  for (size_t i = 0; i < columns.size(); ++i) ASSERT_GE(columns[i], 0.0) << "no cube in frame " << i;
  EXPECT_LT(columns.front(), kWidth / 2.0) << "the first frame shows the cube where it is at 0 s";
  EXPECT_GT(columns.back(), kWidth / 2.0) << "the last frame shows the cube where it is at 1.5 s";
  for (size_t i = 1; i < columns.size(); ++i)
    EXPECT_GT(columns[i], columns[i - 1] + 2.0) << "frame " << i << " stood still";
  // What was handed on is each of those renders: no two frames alike.
  const std::vector<std::string> sums = FrameChecksums(MovieLogLines(plugins));
  ASSERT_EQ(sums.size(), 4u);
  for (size_t i = 1; i < sums.size(); ++i) EXPECT_NE(sums[i], sums[i - 1]) << "frame " << i;
}

TEST_F(DocMovie, FailuresEndTheMovieWithTheirCode) {
  const struct {
    const char* name;
    bool withPlugin;
    bool goodPath;
    int32_t result, begins, writes, ends;
    const char* message;  // "%" stands for the movie's path
  } cases[] = {
      {"no movie plug-in", false, true, 103, 0, 0, 0,
       "The operation could not be completed: no plug-in reads or writes files of this kind (error 103)."},
      // The test writer answers 2 when it cannot open the file, whose folder is missing (-43);
      // 13 follows all the same.
      {"refused begin", true, false, -43, 1, 0, 1,
       "The movie \"%\" could not be made: the file or its folder does not exist (error -43)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MovieProgram run;
    DocTempFolder folder;
    const std::string plugins = MoviePluginFolder(
        folder, c.withPlugin ? std::vector<std::string>{kTestMovieWriter} : std::vector<std::string>{});
    int32_t result = -1;
    const std::string path = folder.Path() + (c.goodPath ? "/movie.raw" : "/missing/movie.raw");
    run.RunWithWindow([&](CDocWindow& w) {
      w.SetPluginFolders({plugins});
      w.SetDocumentSize({16, 12}, {16, 12});
      run.moviePeers.Ask(path, 0.0, 0.0);
      result = w.RenderMovie(false);
      run.headless->QueueAnswer(0);  // the error box closes at once
      run.appl.Tell(result);
    });
    ASSERT_EQ(run.runResult, 0);
    EXPECT_EQ(result, c.result);
    std::string message = c.message;
    if (message.find('%') != std::string::npos) message.replace(message.find('%'), 1, path);
    EXPECT_EQ(run.appl.ErrorMessages(), std::vector<std::string>{message});
    const std::vector<std::string> log = MovieLogLines(plugins);
    EXPECT_EQ(CountPrefix(log, "msg 11 "), c.begins);
    EXPECT_EQ(CountPrefix(log, "msg 12 "), c.writes);
    EXPECT_EQ(CountPrefix(log, "msg 13 "), c.ends);
  }
}

// Esc during the first frame's render; when the cancel-render dialog is up, `answer` is typed.
// The frames' checksums come back (none when the answer is 0: no key, an uninterrupted movie).
struct StoppedFrame {
  int32_t result = -1;
  bool dialogSeen = false;
  std::vector<std::string> checksums;
  int32_t ends = 0;
};

void PostKey(CConsole& c, int32_t key) {
  CEvent e;
  e.kind = CEvent::kKeyDown;
  e.key = key;
  e.character = uint32_t(key);
  c.Post(e);
}

StoppedFrame StopTheFirstFrame(int32_t answer) {
  MovieProgram run;
  DocTempFolder folder;
  const std::string plugins = MoviePluginFolder(folder, {kTestMovieWriter});
  StoppedFrame out;
  CDocWindow* window = nullptr;
  int32_t level = 0;
  bool finished = false;
  // Esc once the frame's pass runs (it flushes the queue as it starts); the answer once the
  // dialog is up. Both look again a millisecond later until then.
  std::function<void(CConsole&)> stop = [&](CConsole& c) {
    if (finished) return;
    if (CProgress::Depth() == 0) {
      run.headless->Schedule(QuorlClock::Milliseconds() + 1, stop);
      return;
    }
    PostKey(c, kVkEscape);
  };
  std::function<void(CConsole&)> watch = [&](CConsole& c) {
    if (finished) return;
    bool up = false;
    for (CCanvas* canvas : c.ZOrder()) up = up || (canvas->Name() == "cancel render" && canvas->Visible());
    if (!up || window->Function().ModalLevel() != level + 1) {
      run.headless->Schedule(QuorlClock::Milliseconds() + 1, watch);
      return;
    }
    out.dialogSeen = true;
    PostKey(c, answer);
  };
  run.RunOnHeartbeat([&](CDocWindow& w) {
    window = &w;
    w.SetPluginFolders({plugins});
    run.moviePeers.Ask(folder.Path() + "/stopped.raw", 0.0, 0.0);
    level = w.Function().ModalLevel();
    if (answer) {
      run.headless->Schedule(QuorlClock::Milliseconds() + 1, stop);
      run.headless->Schedule(QuorlClock::Milliseconds() + 1, watch);
    }
    out.result = w.RenderMovie(false);
    finished = true;
  });
  EXPECT_EQ(run.runResult, 0);
  const std::vector<std::string> log = MovieLogLines(plugins);
  out.checksums = FrameChecksums(log);
  out.ends = CountPrefix(log, "msg 13 ");
  return out;
}

TEST(DocMovieCancel, EscAsksReturnResumesTheSameFrameEscapeEndsWithoutIt) {
  const StoppedFrame reference = StopTheFirstFrame(0);
  ASSERT_EQ(reference.result, 0);
  ASSERT_EQ(reference.checksums.size(), 1u);

  const StoppedFrame resumed = StopTheFirstFrame(kVkReturn);
  EXPECT_TRUE(resumed.dialogSeen);
  EXPECT_EQ(resumed.result, 0);
  EXPECT_EQ(resumed.checksums, reference.checksums) << "the resumed frame is the whole frame";

  const StoppedFrame cancelled = StopTheFirstFrame(kVkEscape);
  EXPECT_TRUE(cancelled.dialogSeen);
  EXPECT_EQ(cancelled.result, 0) << "a user's stop is no error";
  EXPECT_TRUE(cancelled.checksums.empty()) << "the unfinished frame is not handed on";
  EXPECT_EQ(cancelled.ends, 1);
}

// A scripted answer stands for the user: 1 resumes, anything else cancels; the modal level is put
// back and the dialog gone either way.
TEST_F(DocMovie, AScriptedAnswerAnswersTheCancelRenderDialog) {
  const struct {
    int32_t answer, result;
  } cases[] = {{CCancelRenderDialog::kAnswerResume, 0}, {CCancelRenderDialog::kAnswerCancel, 26}, {24, 26}};
  std::vector<int32_t> results, levels;
  int32_t level = -1;
  bool shown = false;
  RunWithWindow([&](CDocWindow& w) {
    level = w.Function().ModalLevel();
    for (const auto& c : cases) {
      script.AnswerNext(c.answer);
      results.push_back(w.AskCancelRender());
      levels.push_back(w.Function().ModalLevel());
      for (CCanvas* canvas : appl.Console().ZOrder()) shown = shown || canvas->Name() == "cancel render";
    }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  ASSERT_EQ(results.size(), std::size(cases));
  for (size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i], cases[i].result) << cases[i].answer;
    EXPECT_EQ(levels[i], level);
  }
  EXPECT_FALSE(shown) << "the dialog is deleted after each question";
}

// The shipped writer: three frames of an odd-sized render from frame 5 on, decoded again: the
// padding repeats the last column and row, and the movie starts at its first frame.
TEST_F(DocMovie, TheShippedWriterMakesAnMp4OfEvenSize) {
  DocTempFolder folder;
  const std::string plugins = MoviePluginFolder(folder, {kShippedMovieWriter});
  const std::string movie = folder.Path() + "/three.mp4";
  int32_t result = -1;
  RunWithWindow([&](CDocWindow& w) {
    w.SetPluginFolders({plugins});
    w.SetDocumentSize({65, 49}, {65, 49});
    w.Model().Clock().SetFrameRate(24);
    moviePeers.Ask(movie, 5.0 / 24.0, 8.0 / 24.0);
    result = w.RenderMovie(false);
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  ASSERT_EQ(result, 0);
  // The centre, and the padded corner beside the render's last pixel.
  const DecodedMovie decoded = DecodeMovie(movie, {{65 / 2, 49 / 2}, {65, 49}});
  ASSERT_TRUE(decoded.opened);
  EXPECT_EQ(decoded.codec, AV_CODEC_ID_H264);
  EXPECT_EQ(decoded.frames, 3);
  EXPECT_EQ(decoded.width, 66);
  EXPECT_EQ(decoded.height, 50);
  EXPECT_EQ(decoded.rate.num, 24);
  EXPECT_EQ(decoded.rate.den, 1);
  EXPECT_NEAR(decoded.firstTime, 0.0, 0.5 / 24.0);
  // Status lines: before the first frame, then after each; the third is the middle frame's.
  ASSERT_EQ(moviePeers.renders.size(), 4u);
  const std::vector<uint32_t>& middle = moviePeers.renders[2];
  ASSERT_EQ(middle.size(), size_t(65 * 49));
  ASSERT_EQ(decoded.middle.size(), 2u);
  const uint32_t centre = middle[size_t(49 / 2) * 65 + 65 / 2] & 0xFFFFFF;
  const uint32_t corner = middle.back() & 0xFFFFFF;
  EXPECT_LE(LargestChannelDifference(decoded.middle[0], centre), 8)
      << std::hex << decoded.middle[0] << " " << centre;
  EXPECT_LE(LargestChannelDifference(decoded.middle[1], corner), 8)
      << std::hex << decoded.middle[1] << " " << corner;
}

// Without an H.264 encoder the writer falls back to MPEG-4 part 2, and says so in its text.
TEST_F(DocMovie, WithoutH264TheWriterUsesMpeg4) {
  DocTempFolder folder;
  const std::string plugins = MoviePluginFolder(folder, {kShippedMovieWriter});
  const struct {
    bool noH264;
    const char* encoder;
    AVCodecID codec;
  } cases[] = {{false, "libx264", AV_CODEC_ID_H264}, {true, "mpeg4", AV_CODEC_ID_MPEG4}};
  std::vector<std::string> described;
  std::vector<std::string> extensions;
  std::vector<int32_t> results;
  RunWithWindow([&](CDocWindow& w) {
    w.SetPluginFolders({plugins});
    w.SetDocumentSize({17, 11}, {17, 11});
    for (const auto& c : cases) {
      if (c.noH264)
        setenv("TARNVALE_MOVIE_NO_H264", "1", 1);
      else
        unsetenv("TARNVALE_MOVIE_NO_H264");
      CPluginHost host(nullptr);
      ASSERT_EQ(host.LoadPlugins({plugins}, ".tnm"), 0);
      PlugOutputBlock block{};
      std::memset(block.reserved520, 'x', sizeof block.reserved520 - 1);
      std::string text;
      EXPECT_EQ(host.QueryCompressionInfo(block, 0, text), 0);
      EXPECT_EQ(host.CallPlugin(Plug_eCompressionDialog, &block, 0), 0);
      described.push_back(text);
      extensions.push_back(block.reserved520);
      host.FreePlugins();
      moviePeers.Ask(folder.Path() + (c.noH264 ? "/mpeg4.mp4" : "/h264.mp4"), 0.0, 0.0);
      results.push_back(w.RenderMovie(false));
    }
    unsetenv("TARNVALE_MOVIE_NO_H264");
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].encoder);
    ASSERT_LT(i, results.size());
    EXPECT_EQ(results[i], 0);
    EXPECT_EQ(described[i], cases[i].encoder);
    EXPECT_EQ(extensions[i], ".mp4");
    const DecodedMovie decoded = DecodeMovie(folder.Path() + (cases[i].noH264 ? "/mpeg4.mp4" : "/h264.mp4"));
    EXPECT_EQ(decoded.codec, cases[i].codec);
    EXPECT_EQ(decoded.frames, 1);
    EXPECT_EQ(decoded.width, 18);
    EXPECT_EQ(decoded.height, 12);
  }
}

// The writer driven directly, over an older file of the movie's name: a movie of an unknown rate
// is written at 15 frames a second and replaces the old file only when it is whole; a frame it
// cannot take (the picture changed size) fails the movie, which leaves the old file and no other;
// a movie ended before any frame (stopped during its first) is no movie and leaves them too.
TEST_F(DocMovie, TheWritersOwnEndsWholeOrRemoved) {
  const struct {
    const char* name;
    bool writeFrame, shrinkFrame;
  } cases[] = {{"whole", true, false}, {"refused frame", true, true}, {"no frame", false, false}};
  DocTempFolder folder;
  const std::string plugins = MoviePluginFolder(folder, {kShippedMovieWriter});
  const std::string movies = folder.Path() + "/movies";
  std::filesystem::create_directory(movies);
  auto contents = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  struct Outcome {
    int32_t begin = -1, write = -1, end = -1;
    std::string afterBegin;
  };
  std::vector<Outcome> outcomes;
  RunWithWindow([&](CDocWindow&) {
    CPluginHost host(nullptr);
    ASSERT_EQ(host.LoadPlugins({plugins}, ".tnm"), 0);
    std::vector<uint32_t> pixels(9 * 7, 0x00336699);
    for (const auto& c : cases) {
      Outcome o;
      PlugOutputBlock block{};
      const std::string movie = movies + "/" + c.name + ".mp4";
      std::ofstream(movie) << "old";
      std::strncpy(block.path, movie.c_str(), sizeof block.path - 1);
      block.bitsPerPixel = 32;
      block.width = 9;
      block.height = 7;
      block.movieWord = 9 * 4;
      block.rowCount = 7;
      block.pixels = pixels.data();
      block.framesPerSecond = 0;
      o.begin = host.CallPlugin(Plug_eBeginOutput, &block, 0);
      o.afterBegin = contents(movie);
      if (c.shrinkFrame) block.width = 8;
      block.frame = 40;
      if (c.writeFrame) o.write = host.CallPlugin(Plug_eWriteImage, &block, 0);
      o.end = host.CallPlugin(Plug_eEndOutput, &block, 0);
      outcomes.push_back(o);
    }
    host.FreePlugins();
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  ASSERT_EQ(outcomes.size(), std::size(cases));
  for (size_t i = 0; i < outcomes.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const Outcome& o = outcomes[i];
    const std::string movie = movies + "/" + cases[i].name + ".mp4";
    EXPECT_EQ(o.begin, 0);
    EXPECT_EQ(o.afterBegin, "old");
    if (!cases[i].writeFrame) {
      EXPECT_EQ(o.end, 0) << "a stop before the first frame is no failure";
      EXPECT_EQ(contents(movie), "old") << "a movie of no frames replaced the older one";
    } else if (cases[i].shrinkFrame) {
      EXPECT_NE(o.write, 0);
      EXPECT_NE(o.end, 0);
      EXPECT_EQ(contents(movie), "old");
    } else {
      EXPECT_EQ(o.write, 0);
      EXPECT_EQ(o.end, 0);
      const DecodedMovie decoded = DecodeMovie(movie, {{4, 3}});
      EXPECT_EQ(decoded.frames, 1);
      EXPECT_EQ(decoded.rate.num, 15);
      EXPECT_EQ(decoded.rate.den, 1);
      ASSERT_EQ(decoded.middle.size(), 1u);
      EXPECT_LE(LargestChannelDifference(decoded.middle[0], 0x336699), 8) << std::hex << decoded.middle[0];
    }
  }
  // No partial file stays behind.
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(movies)) ++files;
  EXPECT_EQ(files, std::size(cases));
}

// A movie onto a disk that fills up: the movie stops at the frame whose write failed, with the
// full disk's own code (not a refused write), and leaves the older movie of its name whole and
// nothing of its own beside it.
TEST_F(DocMovie, AFullDiskStopsTheMovieAtItsFirstFailedWriteAndIsNamed) {
  DocTempFolder folder;
  const std::string plugins = MoviePluginFolder(folder, {kShippedMovieWriter});
  const std::string small = folder.Path() + "/small";
  std::filesystem::create_directory(small);
  const SmallFileSystem disk(small, 8 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "a small file system cannot be mounted here (" << disk.Why() << ")";
  const std::string movie = small + "/kept.mp4";
  std::ofstream(movie, std::ios::binary) << "an older movie";
  constexpr int32_t kFrames = 150;
  int32_t result = -1;
  RunWithWindow([&](CDocWindow& w) {
    w.SetPluginFolders({plugins});
    w.SetDocumentSize({128, 96}, {128, 96});
    w.Model().Clock().SetFrameRate(24);
    moviePeers.Ask(movie, 0.0, kFrames / 24.0);
    result = w.RenderMovie(false);
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(result, -34) << "the full disk is not named";
  // A status line before the first frame and one after each frame handed on.
  EXPECT_LT(moviePeers.statuses.size(), size_t(kFrames)) << "the movie went on past its failed write";
  std::ifstream in(movie, std::ios::binary);
  EXPECT_TRUE(std::string((std::istreambuf_iterator<char>(in)), {}) == "an older movie")
      << "the old movie is gone";
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(small))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"kept.mp4"}) << "a partial file was left";
}

// The Make Movie command of a program without the make-movie dialog: its peers ask for the file
// and queue "render movie" over the working range, which the window renders with the first
// movie format. A cancelled file dialog queues nothing.
using DocMovieCommand = DocWindowTest;

TEST_F(DocMovieCommand, MakeMovieAsksForTheFileAndRendersTheWorkingRange) {
  DocTempFolder folder;
  const std::string plugins = MoviePluginFolder(folder, {kShippedMovieWriter});
  const std::string movie = folder.Path() + "/command.mp4";
  int32_t cancelled = -1, made = -1;
  size_t queuedAfterCancel = 9, queued = 0;
  uint32_t display = 0;
  RunWithWindow([&](CDocWindow& w) {
    w.SetPluginFolders({plugins});
    w.SetDocumentSize({16, 12}, {16, 12});
    CTimeContext& clock = w.Model().Clock();
    clock.SetFrameRate(10);
    clock.rangeStartSeconds = 0.3;
    clock.rangeEndSeconds = 0.5;
    headless->QueuePath("");
    cancelled = appl.Controller().DoCommand(MakeFourCC("mrnd"));
    queuedAfterCancel = w.Function().QueuedMessages();
    headless->QueuePath(movie);
    made = appl.Controller().DoCommand(MakeFourCC("mrnd"));
    queued = w.Function().QueuedMessages();
    w.Function().RunDeferredMessages();
    display = w.DisplayMode();
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(cancelled, 24);
  EXPECT_EQ(queuedAfterCancel, 0u);
  EXPECT_EQ(made, 26);
  EXPECT_EQ(queued, 1u);
  EXPECT_TRUE(display & CDocWindow::kRenderDisplay) << "a ray-traced movie shows the render";
  const DecodedMovie decoded = DecodeMovie(movie);
  EXPECT_EQ(decoded.frames, 2);
  EXPECT_EQ(decoded.rate.num, 10);
  EXPECT_EQ(decoded.width, 16);
  EXPECT_EQ(decoded.height, 12);
}

}  // namespace
