#pragma once
// What a finished render did: the document's title, the render time, pixels rendered and
// anti-aliased, and rays, hits, misses and intersection tests, each as a total and per pixel.
// Large numbers are shortened with the "abbreviations" list ("1.50 mil").
#include <cstdint>
#include <string>

#include "app/CPaletteCanvas.h"
#include "math/CRenderStats.h"

class CTxElement;

class CRenderReportDialog : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "report render time";
  static constexpr const char* kAbbreviationsList = "abbreviations";
  static constexpr int32_t kAbbreviations = 5;
  // The text elements, in the order they are bound.
  enum : int32_t {
    kTitle,
    kTime,
    kPixelsRendered,
    kPixelsAntialiased,
    kPrimaryTotal,
    kPrimaryPerPixel,
    kShadowTotal,
    kShadowPerPixel,
    kRaysTotal,
    kRaysPerPixel,
    kHitsTotal,
    kHitsPerPixel,
    kMissesTotal,
    kMissesPerPixel,
    kIntersectsTotal,
    kIntersectsPerPixel,
    kTextCount
  };
  static const char* const kTextNames[kTextCount];

  CRenderReportDialog(CUICommandFunction& function, CResourceEnv* env);

  // Builds the canvas in the middle of the console, binds "ok" and the sixteen texts and reads
  // the abbreviations (the built-in ones stand when the list cannot be read).
  int32_t SetupFromResource(CResourceEnv* env) override;
  // Keeps a copy of the statistics and fills every text: 0, or 1 without statistics.
  int32_t SetStats(const char* title, const CRenderStats* stats);
  void ShowStats();
  // "ok" closes the report (26).
  int32_t HandleElementMessage(CElementMessage& message) override;
  // Escape closes the report as "ok" does.
  int32_t HandleKeyDown(const CEvent& event) override;

  // Centred in the element.
  void SetCentredText(CTxElement* element, const std::string& text);
  // A count: above 1,000,000 (or beyond 32 bits) shortened as a number, else in full; right-aligned.
  void SetCount(CTxElement* element, uint64_t count);
  // A number: below 1,000,000 with two decimals, else shortened; right-aligned.
  void SetNumber(CTxElement* element, double number);
  // The text SetNumber shows.
  std::string NumberText(double number) const;
  // The time text ("00:05", "1:02:03", "2:04:00:09").
  static std::string TimeText(const CRenderStats& stats);

  CTxElement* Text(int32_t which) const { return which >= 0 && which < kTextCount ? texts_[which] : nullptr; }

 private:
  // A copy: the window's own statistics go with its render job.
  CRenderStats stats_{};
  CTxElement* texts_[kTextCount] = {};
  std::string abbreviations_[kAbbreviations];
};
