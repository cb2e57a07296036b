/*
 * Draws a text element's string inside its box, finding the end of each line by measuring one more
 * character at a time until the width is used up.
 */
#include "mateditors/presets/PresetDescriptionText.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "quorl/CImage.h"
#include "quorl/CTxElement.h"

// The description in as many lines as it needs, broken between words where it can.
int32_t DrawWrappedPresetText(CElement* element, CImage& dest, const QRect& area) {
  auto* text = dynamic_cast<CTxElement*>(element);
  if (!text) return 0;
  CFoStyle style = text->TxStyle();
  style.color |= 0xFF000000u;
  const QRect box = element->PhLocation();
  // At least 1, so the baseline moves down with each line even if the font measures nothing.
  const int32_t lineHeight = std::max(style.Bounds("Ag").Height(), 1);
  const std::string& all = text->TxString();
  int32_t baseline = box.top + style.Ascent() + 2;
  size_t start = 0;
  CImage clipped;
  // Tests the top of the line, so the last line may reach below the box.
  while (start < all.size() && baseline - style.Ascent() < box.bottom) {
    size_t end = start, lastBreak = std::string::npos;
    while (end < all.size() && all[end] != '\n') {
      // The 4 is the margin of 2 that the drawing below leaves on each side.
      if (style.Bounds(std::string_view(all).substr(start, end - start + 1)).Width() > box.Width() - 4) break;
      if (all[end] == ' ') lastBreak = end;
      ++end;
    }
    // If "old red brick" overflows inside "brick", the line goes back to the space at 7 and draws
    // "old red". A word with no space before it is cut where it overflows.
    if (end < all.size() && all[end] != '\n' && lastBreak != std::string::npos && lastBreak > start)
      end = lastBreak;
    if (end == start) ++end;  // one character wider than the box still shows
    const std::string line = all.substr(start, end - start);
    style.Draw(
        dest, line,
        {box.left + 2, baseline - style.Ascent(), box.right - 2, baseline - style.Ascent() + lineHeight},
        area);
    // Spaces and line feeds after a line are skipped together, so blank lines between paragraphs
    // take no height.
    start = end;
    while (start < all.size() && (all[start] == ' ' || all[start] == '\n')) ++start;
    baseline += lineHeight;
  }
  return 0;
}
