#pragma once
// Where a picture lands on a printed page: the scale from the picture's resolution to the
// printer's, reduced so that the picture fits the page, and the band of rows sent at a time.
#include <cstdint>

// The nominal resolution of our printed pages, in dots per inch.
constexpr int32_t kPrintDpi = 600;
// A picture goes to the page in bands of at most this many rows.
constexpr int32_t kPrintBandRows = 128;

enum class CPaper : int32_t { kA4 = 0, kLetter = 1 };

struct CPageSize {
  int32_t width = 0, height = 0;  // printer pixels
};

// The sheet in printer pixels at kPrintDpi.
CPageSize PaperPixels(CPaper paper);
// The system's default paper: $PAPERSIZE, else the first word of /etc/papersize; "letter" (in any
// case) gives Letter, anything else A4.
CPaper DefaultPaper();
// The paper a size name means (case ignored): "letter" is Letter, every other name A4.
CPaper PaperFromName(const char* name);

struct CPrintPlacement {
  double scaleX = 0, scaleY = 0;  // printer pixels per picture pixel, after fitting
  int32_t x = 0, y = 0;           // top-left of the picture on the page
  int32_t width = 0, height = 0;  // printed size
};

// Scales the picture by (scaleX, scaleY), shrinks it, keeping its proportions, until it fits
// the page, and puts it in the middle of the page (`centre`) or at its top-left corner.
CPrintPlacement PlacePicture(int32_t pictureWidth, int32_t pictureHeight, int32_t pageWidth,
                             int32_t pageHeight, double scaleX, double scaleY, bool centre);

// Rows of the next band once `rowsSent` of a picture `height` rows high are sent (0 at the end).
int32_t NextBandRows(int32_t height, int32_t rowsSent);
