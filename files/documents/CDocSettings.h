#pragma once
// The document settings: picture sizes, render options, the resume state of an interrupted render
// and the document clock, stored in every scene document as the entry ("tarnvaledocset", 0) of
// 416 bytes. Unlike the scene's other records it has no version or byte-order word and is always
// big-endian: 39 words, then four 65-byte text fields copied byte for byte.
#include <array>
#include <cstddef>
#include <cstdint>

#include "quorl/QuorlTypes.h"

class CResourceEnv;
class CTimeContext;

struct DocSettingsRecord {
  static constexpr size_t kBytes = 416;
  static constexpr size_t kWords = 39;
  static constexpr size_t kSpareWords = 16;
  static constexpr size_t kTextFields = 4;
  static constexpr size_t kTextBytes = 65;
  static constexpr size_t kResumeWords = 6;

  int32_t documentWidth = 0;
  int32_t documentHeight = 0;
  int32_t renderWidth = 0;
  int32_t renderHeight = 0;
  int32_t renderArea[4] = {};  // 0, 0, render height, render width
  int32_t resume[kResumeWords] = {};
  uint32_t renderFlags = 0;
  float duration = 0.0f;
  float framesPerSecond = 0.0f;
  float clockTime = 0.0f;
  float rangeStart = 0.0f;
  float rangeEnd = 0.0f;
  int32_t antiAliasing = 0;  // an AntiAliasing choice (render/SamplingPlan.h)
  int32_t partition = 0;
  int32_t report = 0;
  // Carried from reading to writing, but for the first three: the clock's time scale (below).
  uint32_t spare[kSpareWords] = {};
  char texts[kTextFields][kTextBytes] = {};

  void Store(uint8_t out[kBytes]) const;
  void Load(const uint8_t in[kBytes]);
};

class CDocSettings {
 public:
  static constexpr const char* kEntryType = "tarnvaledocset";
  static constexpr int32_t kEntryId = 0;
  // What a new document starts with.
  static constexpr uint32_t kNewDocumentFlags = 0x23BF;
  // Picture sizes read from a file are taken only within these limits, and renders (to disk too)
  // are held to them.
  static constexpr int32_t kMaxSide = 16384;
  static constexpr int64_t kMaxPixels = 100000000;
  static constexpr bool RenderSizeFits(int64_t width, int64_t height) {
    return width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
  }
  // The resume state that starts the passes over: block size 16, everything else 0.
  static constexpr int32_t kRestartBlock = 16;
  // The clock's time scale (document seconds per clock second, what a stretch changes) rides in
  // spare words 0-2: this tag, then the scale as a double, high word first. A document written
  // without it has no tag there and opens one to one, as it always did; readers that know
  // nothing of it carry the words along.
  static constexpr uint32_t kTimeScaleTag = MakeFourCC("tscl");
  static constexpr size_t kTimeScaleWord = 0;
  // A stored scale is taken only within these bounds (a stretch to length 0 gives the upper one).
  static constexpr double kLeastTimeScale = 1e-10;
  static constexpr double kMostTimeScale = 1e10;
  // Which standard view each of the eight memory dots was stored from rides in spare words 3-5:
  // this tag, then one byte per dot (0-7, or 0xFF for none), dot 0 in the high byte of word 4.
  // Without it an opened dot would not know the view it goes back to.
  static constexpr uint32_t kDotSourcesTag = MakeFourCC("dots");
  static constexpr size_t kDotSourcesWord = 3;
  static constexpr size_t kDotCount = 8;
  static constexpr int32_t kDotSourceViews = 8;
  using DotSources = std::array<int32_t, kDotCount>;
  // The standard view the document was shown in when saved rides in spare words 6-7: this tag,
  // then the view (0-7). Without it an opened document shows the view its cameras' flags give.
  static constexpr uint32_t kShownViewTag = MakeFourCC("view");
  static constexpr size_t kShownViewWord = 6;
  static constexpr int32_t kShownViews = 8;

  CDocSettings() = default;

  DocSettingsRecord& Record() { return record_; }
  const DocSettingsRecord& Record() const { return record_; }

  // The options of a new document: render flags 0x23BF, anti-aliasing 1, partition 1, report on.
  void SetNewDocumentOptions();
  // The document's and the render image's sizes; the resume state is cleared, since the old one
  // belongs to another picture.
  void SetSizes(int32_t documentWidth, int32_t documentHeight, int32_t renderWidth, int32_t renderHeight);
  // Takes the clock's duration, frame rate, current time, working range and time scale.
  void CaptureClock(const CTimeContext& clock);
  // Takes the view each memory dot was stored from (-1 for none).
  void CaptureDotSources(const DotSources& sources);
  // The views the record's memory dots were stored from; -1 for a dot whose view the record does
  // not carry (a document written without them, or a byte outside 0-7).
  DotSources StoredDotSources() const;
  // Takes the standard view shown (-1 for none, which writes no tag).
  void CaptureShownView(int32_t view);
  // The standard view the record was saved in, or -1 when it carries none.
  int32_t StoredShownView() const;

  // Adds or replaces the entry in the file; 0, or the file's error with the file as it was.
  int32_t WriteEntry(CResourceEnv& file) const;
  // Reads the entry and applies it: 0, the file's error (6 when there is none) or 2 for an entry
  // that is not 416 bytes; on failure nothing changes. Read values are checked: sizes outside
  // 1..16384 or above 1e8 pixels keep the current sizes; resume words that do not fit the
  // picture start the passes over; option words out of range become 1; render flags 0 keep the
  // current flags; clock values that are not finite and not negative are not applied; a stored
  // time scale outside its bounds leaves the clock one to one.
  int32_t ReadEntry(CResourceEnv& file, CTimeContext& clock);

  // Whether the six resume words describe a place in a picture of that size.
  static bool ResumeWordsValid(const int32_t resume[DocSettingsRecord::kResumeWords], int32_t width,
                               int32_t height);

 private:
  void Apply(const DocSettingsRecord& read, CTimeContext& clock);

  DocSettingsRecord record_;
};
