#pragma once
// An 8-bit picture with a 256-colour palette: the terrain editor's top view, 3D view and filter
// view. Heights are drawn once as grey levels; changing a colour map only rewrites the palette.
// The palette reaches the screen only when committed into the bitmap header, so several entries
// can change before the picture shows any of them. The cells can be stored as an entry of a
// compound file behind an 80-byte big-endian header ("imge", "iv08").
#include <array>
#include <cstdint>

#include "quorl/CSpoolGrid.h"
#include "quorl/QGeometry.h"
#include "quorl/SpoolRecords.h"

class CDeviceContext;
class CImage;
struct QRect;

class CIndexedImageGrid : public CSpoolGrid {
 public:
  // The stored header and the bitmap header (a 40-byte info header and 256 four-byte colours).
  static constexpr uint32_t kStoredHeaderSize = 80;
  static constexpr uint32_t kBitmapInfoSize = 40, kBitmapHeaderSize = kBitmapInfoSize + 256 * 4;
  static constexpr uint32_t kMagicEntry = 0x696D6765;  // "imge"
  static constexpr uint32_t kMagicKind = 0x69763038;   // "iv08"

  static void MakeGridCreation(CSgCreation& creation, CSpoolSys* system, uint32_t width, uint32_t height);

  explicit CIndexedImageGrid(const CSgCreation& creation);
  CIndexedImageGrid(const CSgCreation& creation, const CSuParms& parms);

  bool IsGridValid() const { return gridValid_ && IsValid(); }
  QPoint Origin() const { return origin_; }
  void SetOrigin(QPoint origin) { origin_ = origin; }
  void Area(CiRect& out) const { out = ActiveArea(); }

  uint32_t PaletteEntry(int32_t index) const { return palette_[size_t(index & 255)]; }
  // The colour (0x00RRGGBB) the screen shows for a cell value: the committed palette.
  uint32_t CommittedColour(int32_t index) const;
  bool CommitPalette();
  void SetPaletteEntry(int32_t index, uint32_t colour, bool commit);

  // Fills this grid's area from the source grid's area: mode 0 nearest cells, mode 1 smoothing.
  bool ResampleFrom(CSpoolGrid& source, int32_t mode);
  // Paints the area (moved by the origin) through the palette into a 32-bit image.
  bool DrawToImage(CImage& image);
  bool DrawToDC(CDeviceContext& dc);
  bool DrawToDCAt(CDeviceContext& dc, QPoint at);
  bool DrawToDCRect(CDeviceContext& dc, const CiRect& source, const CiRect& destination);

  static bool IndexedGridStorageProc(CSpoolMem* block, int32_t message, void* parameter);

 private:
  void FillInfoHeader();
  bool ParseStoredHeader(const uint8_t* header);
  void BuildStoredHeader(uint8_t* header) const;

  bool gridValid_ = false;
  QPoint origin_{0, 0};
  std::array<uint32_t, 256> palette_{};
  std::array<uint8_t, kBitmapHeaderSize> bitmapInfo_{};
};
