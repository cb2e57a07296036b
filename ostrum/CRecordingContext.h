#pragma once
// A context that draws nothing and keeps a record of every drawing with the settings and model
// matrix it was made with, so that tests can read back what a caller drew.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ostrum/CContextBase.h"

struct CRecordedDraw {
  enum Kind { kLine, kPoint, kTriangles, kTriangleStrip };
  Kind kind;
  std::vector<CPosition> positions;  // model space, as given
  std::vector<CVector> normals;      // one per position; empty when none were given
  COstrumDrawState state;
  CMatrix model;

  // The i-th position taken through the model matrix into world space.
  CPosition WorldPosition(size_t i) const;
};

class CRecordingContext : public CContextBase {
 public:
  void CommitMaterial() override { ++commits_; }
  void DrawLine(const CPosition& from, const CPosition& to) override;
  void DrawPoint(const CPosition& at) override;
  void DrawTriangles(const CPosition* positions, const CVector* normals, int count) override;
  void DrawTriangleStrip(const CPosition* positions, const CVector* normals, int count) override;
  void EndLines() override { ++lineBatches_; }
  void Clear() override { ++clears_; }
  void EndFrame() override { ++frames_; }

  const std::vector<CRecordedDraw>& Draws() const { return draws_; }
  size_t CountOf(CRecordedDraw::Kind kind) const;
  int Commits() const { return commits_; }
  int LineBatches() const { return lineBatches_; }
  int Clears() const { return clears_; }
  int Frames() const { return frames_; }
  void Forget();  // empties the record; the settings stay

 private:
  void Record(CRecordedDraw::Kind kind, const CPosition* positions, const CVector* normals, int count);

  std::vector<CRecordedDraw> draws_;
  int commits_ = 0;
  int lineBatches_ = 0;
  int clears_ = 0;
  int frames_ = 0;
};
