#pragma once
// The terrain of a scene: an object whose surface is a square grid of N x N unsigned 16-bit
// height samples, traced through a min/max ray grid. One class with two variants: the plain
// terrain ('hfld') and the symmetric one ('symh'), mirrored about its lower clip height into a
// closed double-sided body.
//
// Object space: sample (x, z) lies at x - h, z - h with h = N / 2 (integer halving); its height
// is the sample value minus 32767.5 (plain) or the value itself (symmetric). Caps at the clip
// heights and walls at the outer columns and rows close the surface into a body where the
// solid-sides word asks for them (and, for boolean groups, the boolean-faces word).
#include <cstdint>

#include "math/C3dBox.h"
#include "math/C3dVector.h"
#include "scene/C3dObject.h"
#include "scene/CHitArray.h"
#include "scene/CHitRecord.h"
#include "scene/animation/CSharedSpool.h"
#include "terrain/CHeightGrid.h"

class CAnimTrack;
class HeightFieldReadState;

class C3dHeightField : public C3dObject {
 public:
  static constexpr FourCC kKindPlain = MakeFourCC("hfld");
  static constexpr FourCC kKindSymmetric = MakeFourCC("symh");
  static constexpr const char* kClassName = "C3dHeightField";

  enum Param : int32_t {
    kParamGradShift = 7,
    kParamHeightMap = 8,
    kParamGradient = 9,
    kParamClipMin = 10,
    kParamClipMax = 11,
    kParamCount = 12,
  };
  static constexpr int32_t kOwnParamCount = kParamCount - kParamGradShift;
  // The entry types of the own parameters' tracks, from parameter 7 on.
  static const char* const kParamNames[kOwnParamCount];

  // The faces that close the surface into a body (both side words).
  enum Side : uint32_t {
    kBottomCap = 0x01,
    kTopCap = 0x02,
    kWallRight = 0x04,  // x = N - 1 - h
    kWallLeft = 0x08,   // x = -h
    kWallFront = 0x10,  // z = -h
    kWallBack = 0x20,   // z = N - 1 - h
    kAllSides = 0x3F,
  };
  static constexpr int32_t kNewSide = 128;
  // Sides whose N x N samples exceed this are refused.
  static constexpr uint64_t kMaxSamples = 100000000;
  static constexpr uint32_t kGradientBytes = 1024;

  C3dHeightField();
  ~C3dHeightField() override;

  static C3dObject* CreatePlain();
  static C3dObject* CreateSymmetric();
  // A new height field, added to the table when one is given. 9 or 13 (out cleared) on failure.
  static int32_t NewInTable(C3dHeightField*& out, CElementTable* table);

  // --- the element and object protocol -------------------------------------------------------
  FourCC GetKind() const override { return symmetric_ ? kKindSymmetric : kKindPlain; }
  const char* GetClassName() const override { return kClassName; }
  int32_t CopyTo(C3dElement* destination) const override;
  void SetDefaults() override;
  void DiscardReadState() override;
  // The record with raw samples: the object's, 260 bytes of its own, then 2 N^2 bytes.
  uint32_t GetRecordSize() const override;
  // The record part is checked whole and its samples decoded before anything changes: 2 for a
  // side below 2 or above the sample budget, an unknown packing, or samples that do not fit.
  int32_t ReadRecord(CSpoolMem* buffer, uint32_t& offset) override;
  // Packs the samples into runs when that is shorter (the buffer then shrinks by the saving).
  int32_t WriteRecord(CSpoolMem* buffer, uint32_t& offset) override;
  int32_t ReadElement(CSpoolSys* system, CSubscriber* buffer, int32_t id) override;
  int32_t WriteElement(CResourceEnv* environment, CSubscriber* buffer) override;
  int32_t CreateTrack(int32_t parameter) override;
  void BindTracks() override;
  int32_t GetParamName(int32_t parameter, CMemBlock& text) const override;
  int32_t GetParamCount() const override { return kParamCount; }
  int32_t SetKey(double time, bool& changed, int32_t parameter) override;
  int32_t Evaluate(double time, bool& changed, int32_t parameter) override;
  bool HasEditor() const override { return true; }

  bool FirstHit(CRay& ray) override;
  bool AllHits(CRay& ray, bool closing) override;
  bool IsInside(const C3dVector& point) override;
  double GetMinDensity() const override { return 0.0; }
  double GetDensity(const C3dVector&) override { return 1.0; }
  bool IsClosedShape() const override { return solidSides_ != 0; }
  bool HasVolume() const override { return solidSides_ != 0; }
  bool CanBeBoolean() const override { return true; }
  bool IsUnbounded() const override { return false; }
  int32_t GetPolygonCount() const override;
  const C3dBox& GetLocalBounds() const override { return box_; }
  void ComputeWorldBounds(C3dBox& box, const C3dMatrix& world) override;
  // The net of height lines; false (the view draws the box) when shown as a box or without a map.
  bool DrawWireframe(CWireframeViewBase& view, int32_t detail, bool fast) override;
  Creator GetCreator() const override { return symmetric_ ? &CreateSymmetric : &CreatePlain; }

  // --- the terrain's own ----------------------------------------------------------------------
  int32_t Side() const { return heightMap_.GridSize(); }
  bool IsSymmetric() const { return symmetric_; }
  void SetSymmetric(bool on) { symmetric_ = on; }
  CSharedSpool& HeightMap() { return heightMap_; }
  const CSharedSpool& HeightMap() const { return heightMap_; }
  CSharedSpool& Gradient() { return gradient_; }
  int32_t GradShift() const { return gradShift_; }
  void SetGradShift(int32_t shift) { gradShift_ = shift; }
  double ClipMin() const { return clipMin_; }
  double ClipMax() const { return clipMax_; }
  void SetClip(double lo, double hi) {
    clipMin_ = lo;
    clipMax_ = hi;
  }
  uint32_t SolidSides() const { return solidSides_; }
  void SetSolidSides(uint32_t bits) { solidSides_ = bits & kAllSides; }
  uint32_t BooleanFaces() const { return booleanFaces_; }
  void SetBooleanFaces(uint32_t bits) { booleanFaces_ = bits & kAllSides; }
  bool SmoothNormals() const { return smoothNormals_; }
  void SetSmoothNormals(bool on) { smoothNormals_ = on; }
  const C3dVector& SpareVector() const { return spare_; }
  void SetSpareVector(const C3dVector& v) { spare_ = v; }
  const CHeightGrid& Grid() const { return grid_; }
  // True when the ray grid does not match the height map (a rebuild was skipped while the
  // document animated); render preparation and picking call PrepareGrid then.
  bool GridIsStale() const { return gridStale_; }

  // The origin scale for a new side: x and z keep the world size (or become 1/N from scratch when
  // the old side is 0), y 1/65535 (plain) or 1/131070 (symmetric).
  int32_t AdjustScale(int32_t oldSide);
  // Rebuilds the ray grid from the height map. Skipped, and the grid marked stale, while the
  // document animates. 0, the block's error, or 9.
  int32_t PrepareGrid();
  // After the height map was replaced: the grid, and for a new side the scale and the box.
  int32_t HeightMapChanged(int32_t oldSide);
  // The box for the current side: x and z +-(h + 0.01), y by the variant.
  void ResetBox();
  // The sample at (column, row); 0 or the block's error.
  int32_t GetSample(int32_t column, int32_t row, uint16_t& out);

  // The caps and walls of the rendered body (solid sides) in nearest mode; lowers the walk's best
  // and sets found for an accepted face.
  void HitSides(const CRay& ray, bool& found, CHeightGridWalk& walk) const;
  // The faces of the boolean-faces word, each crossing of the whole line appended to the walk's
  // list.
  void HitSidesAll(const CRay& ray, CHeightGridWalk& walk) const;

 private:
  void SetOwnReadState(HeightFieldReadState* state);
  // The entry id of a parameter's track: 0 without keys (or, for the gradient, without one).
  uint32_t StoredTrackId(int32_t parameter);
  void BindBlockTrack(CAnimTrack& track, int32_t parameter);
  // Holds the map and points the grid at its samples with the current slab and variant; false
  // when the map cannot be held (the error is then in the block).
  bool HoldForTest();
  void ReleaseAfterTest();
  // The shrunk box of the surface in object space: x and z from -h to N - 1 - h.
  void SurfaceBox(C3dBox& box) const;
  void ReportHit(CRay& ray, double t, const C3dVector& point, const C3dVector& normal,
                 const C3dVector& shading);
  // A cap or wall: its plane, normal and the sample-space test point of its inside check.
  bool FaceCrossing(const CRay& ray, uint32_t face, bool widenCaps, double& t, C3dVector& point,
                    C3dVector& normal) const;

  HeightFieldReadState* readState_ = nullptr;
  const uint16_t* samples_ = nullptr;
  bool symmetric_ = false;
  int32_t gradShift_ = 0;
  CSharedSpool heightMap_;
  CSharedSpool gradient_;
  double clipMin_ = 0.0;
  double clipMax_ = 0.0;
  uint32_t solidSides_ = 0;
  uint32_t booleanFaces_ = 0;
  bool smoothNormals_ = true;
  // The hit kept for a later test of the same ray (under pendingSerial_).
  double cachedDistance_ = 0.0;
  C3dVector cachedShadingNormal_;
  C3dVector cachedNormal_;
  C3dVector cachedPoint_;
  uint64_t pendingSerial_ = 0;
  C3dBox box_;
  C3dVector spare_;
  CHeightGrid grid_;
  bool gridStale_ = false;
  // The crossings of one all-hits question before they join the object's hit list.
  CHitArray crossings_;
  CHitRecord scratch_;
};
