/*
 * Keeps an 8-bit picture in a spool grid and carries it between cells resampled from another grid,
 * pixels painted to an image or device context, and a stored header. Two copies of the palette are
 * in play: palette_ takes edits at once and is read by DrawToImage, while the colours in
 * bitmapInfo_ change on CommitPalette and are read by DrawToDCRect. Drawing and resampling hold
 * the spool block through BlockHold before they ask for rows, and give up if the hold fails.
 */
#include "terraineditor/CIndexedImageGrid.h"

#include <algorithm>
#include <vector>

#include "quorl/ByteOrder.h"
#include "quorl/CDeviceContext.h"
#include "quorl/CImage.h"
#include "quorl/CNavigator.h"
#include "quorl/CSpoolMem.h"
#include "quorl/QuorlResults.h"

namespace {

// Storage messages the grid refuses: it is never moved, compacted or split.
constexpr int32_t kRefusedFirst = 5, kRefusedLast = 7;

uint32_t LoadBig(const uint8_t* p) { return uint32_t(byteorder::LoadRaw(p, 4, Endian::Big)); }
void StoreBig(uint8_t* p, uint32_t v) { byteorder::StoreRaw(p, 4, v, Endian::Big); }

void StoreLittle(uint8_t* p, uint32_t v) { byteorder::StoreRaw(p, 4, v, Endian::Little); }

// Holds a spool block for the life of the record.
class BlockHold {
 public:
  // held_ records whether Hold succeeded, so the destructor gives back just what was taken.
  // Callers test Held() before fetching Row pointers and must not keep those pointers beyond this
  // record.
  explicit BlockHold(CSpoolMem& block) : block_(block), held_(block.Hold()) {}
  ~BlockHold() {
    if (held_) block_.Release(false, false);
  }
  BlockHold(const BlockHold&) = delete;
  BlockHold& operator=(const BlockHold&) = delete;
  bool Held() const { return held_; }

 private:
  CSpoolMem& block_;
  bool held_;
};

struct Span {
  int32_t top, left, height, width;
};

Span SpanOf(const CiRect& area) {
  return {area.top, area.left, area.bottom - area.top, area.right - area.left};
}

// Nearest cells, shrinking: source row by integer division, columns by a step and a remainder.
void NearestSmaller(CSpoolGrid& src, const Span& s, CSpoolGrid& dst, const Span& d) {
  // Carrying the remainder gives column c * s.width / d.width without a division per cell.
  // Shrinking 10 columns to 4 has step 2 and rem 2, so sx runs 0, 2, 5, 7. A width that grows
  // while the height shrinks also comes here: step is then 0 and the remainder alone moves sx.
  const int32_t step = s.width / d.width, rem = s.width % d.width;
  for (int32_t r = 0; r < d.height; ++r) {
    const uint8_t* in = src.Row(uint32_t(s.top + int64_t(r) * s.height / d.height)) + s.left;
    uint8_t* out = dst.Row(uint32_t(d.top + r)) + d.left;
    int32_t sx = 0, acc = 0;
    for (int32_t c = 0; c < d.width; ++c) {
      out[c] = in[std::min(sx, s.width - 1)];
      sx += step;
      acc += rem;
      if (acc >= d.width) ++sx, acc -= d.width;
    }
  }
}

// Nearest cells, enlarging: each source cell repeated width ratio times, one more whenever the
// remainder accumulator reaches the source width. One destination row or column takes the
// source's first.
void NearestLarger(CSpoolGrid& src, const Span& s, CSpoolGrid& dst, const Span& d) {
  // Enlarging 4 columns to 10 gives times 2 and rem 2. As acc starts at rem, the cells repeat 2,
  // 3, 2 and 3 times, which adds up to 10.
  const int32_t times = d.width / s.width, rem = d.width % s.width;
  for (int32_t r = 0; r < d.height; ++r) {
    // Rows are spread so that first meets first and last meets last: 4 rows to 10 take source rows
    // 0, 0, 0, 1, 1, 1, 2, 2, 2, 3. The test avoids dividing by zero for a single destination row.
    const int32_t sr = d.height > 1 ? int32_t(int64_t(r) * (s.height - 1) / (d.height - 1)) : 0;
    const uint8_t* in = src.Row(uint32_t(s.top + sr)) + s.left;
    uint8_t* out = dst.Row(uint32_t(d.top + r)) + d.left;
    int32_t c = 0, acc = rem;
    for (int32_t sc = 0; sc < s.width && c < d.width; ++sc) {
      int32_t count = times;
      if (acc >= s.width) ++count, acc -= s.width;
      acc += rem;
      for (int32_t k = 0; k < count && c < d.width; ++k) out[c++] = in[sc];
    }
    for (; c < d.width; ++c) out[c] = in[s.width - 1];
  }
}

// Exact ratios of 2 or 4 (down: every n-th cell; up: n x n blocks).
void NearestExact(CSpoolGrid& src, const Span& s, CSpoolGrid& dst, const Span& d, int32_t n, bool down) {
  for (int32_t r = 0; r < d.height; ++r) {
    const int32_t sr = down ? r * n : r / n;
    const uint8_t* in = src.Row(uint32_t(s.top + sr)) + s.left;
    uint8_t* out = dst.Row(uint32_t(d.top + r)) + d.left;
    for (int32_t c = 0; c < d.width; ++c) out[c] = in[down ? c * n : c / n];
  }
}

// Smoothing shrink: the mean of an fx x fy block, block origins stepping in 16.16 fixed point.
void BoxSmaller(CSpoolGrid& src, const Span& s, CSpoolGrid& dst, const Span& d, int32_t fx, int32_t fy) {
  // A rounded-up reciprocal replaces a division per cell. For a 3 x 3 block scale is 7282, and
  // nine cells of 255 sum to 2295, which comes back as 255; a scale of 7281 would give 254.
  const int64_t scale = 65535 / (fx * fy) + 1;
  // The last origin is at most s.width - fx, which keeps the blocks inside the source area. From
  // 10 columns to 4, fx is 2 and the origins are 0, 2, 5 and 7, so the last block covers columns 7
  // and 8.
  const int64_t stepX = d.width > 1 ? (int64_t(s.width - fx) << 16) / (d.width - 1) : 0;
  const int64_t stepY = d.height > 1 ? (int64_t(s.height - fy) << 16) / (d.height - 1) : 0;
  for (int32_t r = 0; r < d.height; ++r) {
    const int32_t y0 = int32_t((r * stepY) >> 16);
    uint8_t* out = dst.Row(uint32_t(d.top + r)) + d.left;
    for (int32_t c = 0; c < d.width; ++c) {
      const int32_t x0 = int32_t((c * stepX) >> 16);
      int64_t sum = 0;
      for (int32_t y = 0; y < fy; ++y) {
        const uint8_t* in = src.Row(uint32_t(s.top + y0 + y)) + s.left + x0;
        for (int32_t x = 0; x < fx; ++x) sum += in[x];
      }
      // The rounded-up scale can carry a very large block of bright cells past 255, which would
      // wrap around in a byte.
      out[c] = uint8_t(std::min<int64_t>(255, (sum * scale) >> 16));
    }
  }
}

// Bilinear in 8-bit fractions; the steps make the last destination cell land on the source's
// last cell with a fraction of 255, which takes that cell unchanged, so corners map exactly.
void Bilinear(CSpoolGrid& src, const Span& s, CSpoolGrid& dst, const Span& d) {
  // The run aims one fixed-point unit short of the last cell. From 4 columns to 7, stepX is 32767
  // and the last px is 196602: x0 is 2 and the fraction 255, so lerp takes cell 3.
  const int64_t stepX = d.width > 1 ? (int64_t(s.width) * 65536 - 65537) / (d.width - 1) : 0;
  const int64_t stepY = d.height > 1 ? (int64_t(s.height) * 65536 - 65537) / (d.height - 1) : 0;
  // The shift divides by 256, so a fraction of 255 would stop short of b: from 0 to 200 it gives
  // 199. Returning b outright closes that gap.
  auto lerp = [](int32_t a, int32_t b, int32_t f) { return f == 255 ? b : a + (((b - a) * f) >> 8); };
  for (int32_t r = 0; r < d.height; ++r) {
    const int64_t py = r * stepY;
    const int32_t y0 = int32_t(py >> 16), fyr = int32_t((py >> 8) & 255);
    // A source one row high has no row below, so y1 falls back to the same row; x1 does the same
    // for a single column.
    const int32_t y1 = std::min(y0 + 1, s.height - 1);
    const uint8_t* a = src.Row(uint32_t(s.top + y0)) + s.left;
    const uint8_t* b = src.Row(uint32_t(s.top + y1)) + s.left;
    uint8_t* out = dst.Row(uint32_t(d.top + r)) + d.left;
    for (int32_t c = 0; c < d.width; ++c) {
      const int64_t px = c * stepX;
      const int32_t x0 = int32_t(px >> 16), fxc = int32_t((px >> 8) & 255);
      const int32_t x1 = std::min(x0 + 1, s.width - 1);
      const int32_t top = lerp(a[x0], a[x1], fxc), bottom = lerp(b[x0], b[x1], fxc);
      out[c] = uint8_t(lerp(top, bottom, fyr));
    }
  }
}

}  // namespace

void CIndexedImageGrid::MakeGridCreation(CSgCreation& creation, CSpoolSys* system, uint32_t width,
                                         uint32_t height) {
  creation = CSgCreation(system, 1, width, height);
}

CIndexedImageGrid::CIndexedImageGrid(const CSgCreation& creation) : CSpoolGrid(creation) {
  // The starting palette is a grey ramp: cell value 128 shows as 0x808080.
  for (uint32_t i = 0; i < 256; ++i) palette_[i] = i * 0x010101u;
  // CommitPalette refuses while gridValid_ is false, so the flag has to be set before the call.
  gridValid_ = true;
  CommitPalette();
}

// The storage procedure is put in place before Subscribe runs. A failed Subscribe still leaves a
// constructed object, so callers must ask IsGridValid before using it.
CIndexedImageGrid::CIndexedImageGrid(const CSgCreation& creation, const CSuParms& parms)
    : CIndexedImageGrid(creation) {
  SetStorage(parms.storage);
  if (IsValid() && !Subscribe(parms)) gridValid_ = false;
}

// The bytes lie as blue, green, red, so they are put back in reverse order. The mask wraps the
// index: 256 reads entry 0.
uint32_t CIndexedImageGrid::CommittedColour(int32_t index) const {
  const uint8_t* quad = &bitmapInfo_[kBitmapInfoSize + 4 * size_t(index & 255)];
  return (uint32_t(quad[2]) << 16) | (uint32_t(quad[1]) << 8) | quad[0];
}

// Writes each colour as blue, green, red and a zero byte, so 0x112233 becomes 33 22 11 00. It
// repaints nothing.
bool CIndexedImageGrid::CommitPalette() {
  if (!gridValid_) return false;
  for (size_t i = 0; i < 256; ++i) {
    uint8_t* quad = &bitmapInfo_[kBitmapInfoSize + 4 * i];
    quad[0] = uint8_t(palette_[i]);
    quad[1] = uint8_t(palette_[i] >> 8);
    quad[2] = uint8_t(palette_[i] >> 16);
    quad[3] = 0;
  }
  return true;
}

// An index outside 0 to 255 is ignored here, whereas PaletteEntry and CommittedColour wrap it.
// Without commit the new colour already shows in DrawToImage but not in DrawToDCRect.
void CIndexedImageGrid::SetPaletteEntry(int32_t index, uint32_t colour, bool commit) {
  if (index < 0 || index > 255) return;
  palette_[size_t(index)] = colour & 0xFFFFFFu;
  if (commit) CommitPalette();
}

void CIndexedImageGrid::FillInfoHeader() {
  uint8_t* h = bitmapInfo_.data();
  // The fill stops after the info header, because the committed colours follow it in the same
  // array and must survive.
  std::fill(h, h + kBitmapInfoSize, uint8_t(0));
  StoreLittle(h, kBitmapInfoSize);
  StoreLittle(h + 4, Width());
  StoreLittle(h + 8, uint32_t(-int32_t(Height())));  // rows top-down
  h[12] = 1;
  h[14] = uint8_t(8 * BytesPerCell());
}

bool CIndexedImageGrid::ResampleFrom(CSpoolGrid& source, int32_t mode) {
  if (source.BytesPerCell() != 1 || BytesPerCell() != 1) return false;
  const Span s = SpanOf(source.ActiveArea()), d = SpanOf(ActiveArea());
  // An empty area on either side counts as success and leaves the cells as they were. Past this
  // point the helpers can divide by any of the four sizes.
  if (s.width <= 0 || s.height <= 0 || d.width <= 0 || d.height <= 0) return true;
  BlockHold holdSource(source), holdThis(*this);
  if (!holdSource.Held() || !holdThis.Held()) return false;
  // Equal sizes are copied whatever the mode, so smoothing does not alter them.
  if (s.width == d.width && s.height == d.height) {
    for (int32_t r = 0; r < d.height; ++r)
      std::copy_n(source.Row(uint32_t(s.top + r)) + s.left, d.width, Row(uint32_t(d.top + r)) + d.left);
    return true;
  }
  // One shrinking side is enough to count as smaller. Going from 100 x 100 to 50 x 200, mode 0
  // takes NearestSmaller, while in mode 1 fy is 0 and the test below picks Bilinear.
  const bool smaller = d.width < s.width || d.height < s.height;
  if (mode == 0) {
    for (int32_t n : {2, 4}) {
      if (smaller && s.width == n * d.width && s.height == n * d.height) {
        NearestExact(source, s, *this, d, n, true);
        return true;
      }
      if (!smaller && d.width == n * s.width && d.height == n * s.height) {
        NearestExact(source, s, *this, d, n, false);
        return true;
      }
    }
    if (smaller)
      NearestSmaller(source, s, *this, d);
    else
      NearestLarger(source, s, *this, d);
    return true;
  }
  // Box averaging needs at least two whole source cells per destination cell on both sides: 100 to
  // 40 gives a factor of 2, but 100 to 60 gives 1 and goes to Bilinear.
  const int32_t fx = s.width / d.width, fy = s.height / d.height;
  if (smaller && std::min(fx, fy) >= 2)
    BoxSmaller(source, s, *this, d, fx, fy);
  else
    Bilinear(source, s, *this, d);
  return true;
}

bool CIndexedImageGrid::DrawToImage(CImage& image) {
  if (!image.IsValid()) return false;
  BlockHold hold(*this);
  if (!hold.Held()) return false;
  const CiRect& a = ActiveArea();
  // The moved area is clipped to the image, and the loops subtract the origin again to find the
  // cell. With an area from 0 to 100, origin x -10 and an image 50 wide, pixels 0 to 49 read cells
  // 10 to 59. No overlap means no loop and still success.
  const int32_t left = std::max(a.left + origin_.x, 0), top = std::max(a.top + origin_.y, 0);
  const int32_t right = std::min(a.right + origin_.x, image.Width());
  const int32_t bottom = std::min(a.bottom + origin_.y, image.Height());
  for (int32_t y = top; y < bottom; ++y) {
    const uint8_t* cells = Row(uint32_t(y - origin_.y));
    uint32_t* pixels = image.Pixels() + int64_t(y) * image.Width();
    for (int32_t x = left; x < right; ++x) pixels[x] = 0xFF000000u | palette_[cells[x - origin_.x]];
  }
  return true;
}

bool CIndexedImageGrid::DrawToDC(CDeviceContext& dc) {
  const CiRect& a = ActiveArea();
  // CiRect lists top before left and bottom before right, so the y offset comes first in each
  // pair.
  const CiRect dest{a.top + origin_.y, a.left + origin_.x, a.bottom + origin_.y, a.right + origin_.x};
  return DrawToDCRect(dc, a, dest);
}

// The area's top left corner lands on the given point; origin_ plays no part here.
bool CIndexedImageGrid::DrawToDCAt(CDeviceContext& dc, QPoint at) {
  const CiRect& a = ActiveArea();
  const CiRect dest{at.y, at.x, at.y + a.bottom - a.top, at.x + a.right - a.left};
  return DrawToDCRect(dc, a, dest);
}

// The cells go through the committed palette (what the screen shows) one to one.
bool CIndexedImageGrid::DrawToDCRect(CDeviceContext& dc, const CiRect& source, const CiRect& destination) {
  BlockHold hold(*this);
  if (!hold.Held()) return false;
  FillInfoHeader();
  CiRect src = source;
  CiRect dst = destination;
  const int32_t w = int32_t(Width()), h = int32_t(Height());
  // Whatever is cut from a source edge moves the matching destination edge by the same number of
  // cells. A source left of -5 becomes 0 and the destination's left moves 5 to the right, so the
  // remaining cells keep their places.
  if (src.left < 0) dst.left -= src.left, src.left = 0;
  if (src.top < 0) dst.top -= src.top, src.top = 0;
  if (src.right > w) dst.right -= src.right - w, src.right = w;
  if (src.bottom > h) dst.bottom -= src.bottom - h, src.bottom = h;
  if (src.right <= src.left || src.bottom <= src.top) return true;
  // The picture covers just the clipped source, hence the subtraction of src.top and src.left when
  // writing its pixels.
  CImage picture(src.right - src.left, src.bottom - src.top);
  if (!picture.IsValid()) return false;
  for (int32_t y = src.top; y < src.bottom; ++y) {
    const uint8_t* cells = Row(uint32_t(y));
    uint32_t* out = picture.Pixels() + int64_t(y - src.top) * picture.Width();
    for (int32_t x = src.left; x < src.right; ++x)
      out[x - src.left] = 0xFF000000u | CommittedColour(cells[x]);
  }
  dc.StretchDIB(picture, picture.Bounds(), QRect{dst.left, dst.top, dst.right, dst.bottom});
  return true;
}

bool CIndexedImageGrid::ParseStoredHeader(const uint8_t* header) {
  const uint32_t cellBytes = LoadBig(header + 8), width = LoadBig(header + 12);
  const uint32_t rowBytes = LoadBig(header + 16), height = LoadBig(header + 20);
  // Origin and area may be negative; they are stored as unsigned words and cast back, so
  // 0xFFFFFFFF reads as -1.
  origin_ = {int32_t(LoadBig(header + 24)), int32_t(LoadBig(header + 28))};
  const CiRect area{int32_t(LoadBig(header + 32)), int32_t(LoadBig(header + 36)),
                    int32_t(LoadBig(header + 40)), int32_t(LoadBig(header + 44))};
  if (LoadBig(header) != kMagicEntry || LoadBig(header + 4) != kMagicKind) {
    SetError(kResultBadFormat);
    return false;
  }
  // A row length of 0 is let through to Resize; any other must hold a full row of one-byte cells.
  if (cellBytes != 1 || width == 0 || (rowBytes != 0 && rowBytes < width)) {
    SetError(kResultOutOfRange);
    return false;
  }
  // The size comes before the area, so that the stored area is applied to a grid of the stored
  // size.
  if (!Resize(width, height, rowBytes)) return false;
  SetActiveArea(area);
  return true;
}

void CIndexedImageGrid::BuildStoredHeader(uint8_t* header) const {
  const CiRect& a = ActiveArea();
  // The word order must match the offsets read in ParseStoredHeader. Twelve words fill 48 of the
  // 80 bytes; the rest are left as the caller supplied them.
  const uint32_t words[] = {kMagicEntry,     kMagicKind,       BytesPerCell(),      Width(),
                            RowBytes(),      Height(),         uint32_t(origin_.x), uint32_t(origin_.y),
                            uint32_t(a.top), uint32_t(a.left), uint32_t(a.bottom),  uint32_t(a.right)};
  for (size_t i = 0; i < std::size(words); ++i) StoreBig(header + 4 * i, words[i]);
}

bool CIndexedImageGrid::IndexedGridStorageProc(CSpoolMem* block, int32_t message, void* parameter) {
  auto* grid = dynamic_cast<CIndexedImageGrid*>(block);
  auto* msg = static_cast<CStorageMsg*>(parameter);
  // The refusal stands before the switch, so these messages do not reach the base procedure
  // through the default case.
  if (message >= kRefusedFirst && message <= kRefusedLast) return false;
  switch (message) {
    case kStorageHeaderSize:
      if (msg) msg->headerSize = int32_t(kStoredHeaderSize);
      return msg != nullptr;
    case kStorageParseHeader:
      return grid && msg && msg->header && msg->headerSize >= int32_t(kStoredHeaderSize) &&
             grid->ParseStoredHeader(msg->header);
    case kStorageBuildHeader:
      if (!grid || !msg || !msg->header || msg->headerSize < int32_t(kStoredHeaderSize)) return false;
      grid->BuildStoredHeader(msg->header);
      return true;
    default:
      return CSpoolMem::StorageP(block, message, parameter);
  }
}
