#pragma once
// A context that draws with OpenGL 1.x into a pixel buffer of its own (off screen, through
// OSMesa). The real-time view copies the buffer into its canvas; tests read its pixels.
//
// Lines are sent in batches: consecutive lines with the same settings go to OpenGL together, and
// a change of settings, another kind of drawing, EndLines, or reading the pixels ends the batch.
#include <cstdint>
#include <memory>

#include "ostrum/CContextBase.h"

struct COSMesaState;

class COSMesaContext : public CContextBase {
 public:
  static constexpr int kMaxSide = 8192;

  // Null when the kernel is not running, a side is outside 1..kMaxSide or OpenGL cannot be had.
  // The type is the kernel's context type (COstrum) it stands for.
  static std::unique_ptr<COSMesaContext> Create(int width, int height, int32_t type = 0);
  ~COSMesaContext() override;

  bool Activate() override { return MakeCurrent(); }
  // A new pixel buffer of the given size; false (and the old one kept) when it cannot be made.
  bool Resize(int width, int height) override;

  const uint8_t* Pixels() override;
  // The pixel at column x, row y (from the top) as 0xAARRGGBB; 0 outside the buffer.
  uint32_t PixelAt(int x, int y);

  void DrawLine(const CPosition& from, const CPosition& to) override;
  void DrawPoint(const CPosition& at) override;
  void DrawTriangles(const CPosition* positions, const CVector* normals, int count) override;
  void DrawTrianglesWithEdges(const CPosition* positions, const CVector* normals, const uint8_t* edges,
                              int count) override;
  void DrawTriangleStrip(const CPosition* positions, const CVector* normals, int count) override;
  void EndLines() override;
  void Clear() override;
  void EndFrame() override;

 private:
  COSMesaContext() = default;
  bool MakeCurrent();
  void EndBatch();
  // Hands every changed setting, matrix and light to OpenGL; lit = drawing shaded surfaces.
  void Sync(bool lit);
  bool InSync(bool lit) const;
  void DrawSurface(unsigned primitive, const CPosition* positions, const CVector* normals, int count,
                   const uint8_t* edges = nullptr);

  std::unique_ptr<COSMesaState> gl_;
  std::unique_ptr<uint8_t[]> pixels_;
  bool lineBatchOpen_ = false;
};
