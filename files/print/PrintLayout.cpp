/*
 * Works out print geometry in whole printer pixels: the paper size, the picture's place on the
 * sheet and the height of the next band. DefaultPaper tries the environment, then the system file,
 * and both end in PaperFromName; with neither, the sheet is A4.
 */
#include "files/print/PrintLayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

CPageSize PaperPixels(CPaper paper) {
  // A4 is 210 x 297 mm; Letter 8.5 x 11 inches.
  if (paper == CPaper::kLetter) return {kPrintDpi * 17 / 2, kPrintDpi * 11};
  // Rounds to 4961 x 7016 pixels.
  return {int32_t(std::lround(210.0 / 25.4 * kPrintDpi)), int32_t(std::lround(297.0 / 25.4 * kPrintDpi))};
}

CPaper PaperFromName(const char* name) {
  std::string n = name ? name : "";
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return n == "letter" ? CPaper::kLetter : CPaper::kA4;
}

CPaper DefaultPaper() {
  if (const char* env = std::getenv("PAPERSIZE"); env && *env) return PaperFromName(env);
  std::ifstream in("/etc/papersize");
  std::string word;
  while (in >> word) {
    if (word[0] == '#') {
      // Reading on by word would take the comment's second word for a paper name.
      std::getline(in, word);  // a comment line
      continue;
    }
    return PaperFromName(word.c_str());
  }
  return CPaper::kA4;
}

CPrintPlacement PlacePicture(int32_t pictureWidth, int32_t pictureHeight, int32_t pageWidth,
                             int32_t pageHeight, double scaleX, double scaleY, bool centre) {
  CPrintPlacement p;
  p.scaleX = scaleX;
  p.scaleY = scaleY;
  double w = std::trunc(std::max(pictureWidth, 0) * scaleX);
  double h = std::trunc(std::max(pictureHeight, 0) * scaleY);
  // A side over the page shrinks the picture, both sides and both scales, to fit it exactly.
  auto shrink = [&p](double& side, double& other, int32_t limit) {
    if (side <= limit) return;
    const double f = double(limit) / side;
    other = std::trunc(f * other);
    p.scaleX *= f;
    p.scaleY *= f;
    side = limit;
  };
  // Width first, then the height that leaves. At scale 1, 2000 x 1000 on a 1000 x 400 page becomes
  // 1000 x 500, then 800 x 400, with both scales at 0.4.
  shrink(w, h, pageWidth);
  shrink(h, w, pageHeight);
  p.width = int32_t(w);
  p.height = int32_t(h);
  if (centre) {
    p.x = (pageWidth - p.width) / 2;
    p.y = (pageHeight - p.height) / 2;
  }
  return p;
}

int32_t NextBandRows(int32_t height, int32_t rowsSent) {
  // 300 rows go as 128, 128 and 44, then 0.
  return std::clamp(height - rowsSent, 0, kPrintBandRows);
}
