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
#include <cstddef>
#include <cstdint>

#include "math/C3dBox.h"
#include "math/C3dVector.h"
#include "scene/C3dObject.h"
#include "scene/CHitArray.h"
#include "scene/CHitRecord.h"
#include "scene/animation/CSharedSpool.h"
#include "terrain/CHeightGrid.h"

class CAnimTrack;
class CHfStripBuffer;
class CImage;
class CSpoolGrid;
class CSpoolMem;
class HeightFieldReadState;
struct TerrainRegion;
struct RealtimeHeights;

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
  // What a worker keeps of this height field: the hit kept for a later test of the same ray
  // (under pendingSerial), and the crossings of one all-hits question before they join the hit
  // list.
  struct Memo : CTraceMemo {
    Memo() { crossings.SetGrowthStep(32); }
    uint64_t pendingSerial = 0;
    double cachedDistance = 0.0;
    C3dVector cachedShadingNormal;
    C3dVector cachedNormal;
    C3dVector cachedPoint;
    CHitArray crossings;
    CHitRecord record;
  };
  bool NewTraceMemo(std::unique_ptr<CTraceMemo>& memo) const override;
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
  // document animated); a render rebuilds it when it takes its hold, picking walks cell by cell.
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

  // --- height-map operations (HeightMapGeneration.cpp, HeightMapCopies.cpp, HeightMapPictures.cpp)
  // The random terrain of a new height field: 128 x 128 samples grown from an 8 x 8 seed of
  // draws, with its box, scale and grid. 0, 9, or the block's error.
  int32_t NewFractal();
  // Midpoint displacement from side up to target: resample to 16, 32, ... with halving
  // amplitudes, then a Gaussian mask and normalising. 0 or the failing ResampleGrid's result; 9
  // when the copy kept for a cancel cannot be had; 24 when cancelled through the progress (the
  // map's samples, side and the side word then as they were).
  int32_t GrowFractal(int32_t& side, int32_t target);
  // Resamples the first side x side samples in place to the multiple of 16 (at least 16) at or
  // below target; the block keeps its length. 0 (side and the side word then the new side), 9
  // with nothing written when the new grid does not fit the block or no temporary can be had.
  int32_t ResampleGrid(int32_t& side, int32_t target);
  // The fractal steps on the first height rows of width samples of the map: random
  // displacement of amplitude a, the Gaussian fall-off toward the border, zero border, and
  // stretching to 0..65535 (equal samples all become 0). 0, 16 when the rows do not fit the
  // block, or the block's error.
  int32_t Displace(int32_t width, int32_t height, int32_t amplitude);
  int32_t GaussianMask(int32_t width, int32_t height);
  int32_t ZeroEdges(int32_t width, int32_t height);
  int32_t Normalize(int32_t width, int32_t height);
  // A map of its own of n x n samples that are not set; the grid walks cell by cell until it
  // is rebuilt. 0, 16 for a side below 2 or beyond the budget, 9 (the map then unchanged).
  int32_t SetResolution(int32_t n);
  // The grey levels of a square picture, its top row as the last grid row; white gives 65279.
  // 16 for an empty picture, 2 for a picture that is not square (nothing changed), 9.
  int32_t ImportImage(const CImage& picture);
  // The heights into an 8-bit grid of any size, nearest sample, 65535 shown as 255. 0, 16 for a
  // grid of other than one byte per cell or without cells, or the grid's or the block's error.
  int32_t DrawToGrid(CSpoolGrid& grid);
  // The terrain editor's flat preview: grey levels (sample >> 8), the top row showing the last
  // grid row; every step-th sample when the map is at least as wide as the grid, else a bilinear
  // enlargement in 8.8 fixed point. Rows and columns each step by their own size. False when the
  // map or the grid cannot be held or either is empty.
  bool DrawPreview(CSpoolGrid& grid);
  // This becomes a copy of the source's map (a block of its own), placement, box, clip heights,
  // faces, smoothing and variant; rebuildGrid 1 builds the grid. 0, 9 or the build's result.
  int32_t CopyFrom(const C3dHeightField& source, int32_t rebuildGrid);
  // The height map of the previous document format: big-endian words N, low, (unused), high,
  // then N x N samples of -1024..1023. 2 for a block too short or a side out of range, 9;
  // nothing changed on failure.
  int32_t ReadLegacyHeights(const uint8_t* bytes, size_t length);
  // Bilinear resampling to a side of n, keeping the world size. 0, 6 without a map, 16, 9.
  int32_t Resample(int32_t n);
  // The square region (top and left its first row and column, right - left its side; the
  // whole map when none) drawn into the destination's map at the destination's side. False
  // when a map cannot be held or the region does not lie inside the map.
  bool CopyRegionTo(C3dHeightField& destination, const TerrainRegion* region);
  // A new height field of n x n samples (not set): 0, 9, 13 or SetResolution's error (no
  // object then).
  static int32_t Create(C3dHeightField*& out, int32_t n);
  // Exchanges maps, gradients, placement, boxes, spare vectors, clip heights, faces and
  // smoothing (not the variant nor the gradient shift); a rebuild flag of 1 builds that
  // side's grid, any other value leaves it walking cell by cell until rebuilt. 0 or the first
  // build's error.
  int32_t SwapWith(C3dHeightField& other, int32_t rebuildThis, int32_t rebuildOther);
  // With flag 1 builds the grid for the current map and hands it the clip heights (normalised);
  // other flags change nothing. 0, the block's error or 9.
  int32_t RebuildGrid(int32_t flag, double clipMin, double clipMax);
  // The gradient's colour at normalised height h, blended between neighbouring entries; 0
  // without a gradient.
  uint32_t GradientColor(double h);
  // A whole colour table is there (a terrain is coloured by it).
  bool HasGradient() const;
  // 256 colour words in and out. Set: 0, 9, 16 without colours. Get: 0, 6 without a gradient
  // (buffer untouched), 9 when it cannot be held, 16 without a buffer.
  int32_t SetGradient(const uint32_t* colours);
  int32_t GetGradient(uint32_t* colours);

  // --- the real-time view (HeightFieldRealtime.cpp) ------------------------------------------
  // Draws the surface as triangle strips through the object's kernel context, thinned to detail
  // vertex steps a row; clipped cuts it at the clip heights (closing the cut of solid terrains),
  // solid terrains get their walls, symmetric ones their mirrored half. 1 when drawn; 0 when not
  // ready for the real-time view or shown as a box; 9 without a valid buffer for this side or
  // without a context; 2 for a map shorter than its side; or the block's error. coloured (with a
  // gradient): each triangle's diffuse colour is the gradient's at its height, as rendered.
  int32_t DrawRealtime(CHfStripBuffer* buffer, int32_t detail, bool clipped, bool coloured = false);
  // The sample columns (and rows) of a surface of side n drawn at detail: every n / detail-th,
  // the last one always n - 1. Answers their count (written to columns, which holds n + 1).
  static int32_t RealtimeColumns(int32_t n, int32_t detail, int32_t* columns);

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
  // when the map cannot be held (the error is then in the block). While a render holds it, a test
  // takes no hold of its own: the workers would all count on one shared word.
  bool HoldForTest();
  bool HoldForRender() override;
  void ReleaseAfterRender() override;
  void ReleaseAfterTest();
  bool HoldMap();
  // The same for the gradient's block, which shading reads for each hit.
  bool HoldGradientForRender();
  void ReleaseGradientAfterRender();
  // Vertex index of the buffer at sample (x, z): the sample's height (mirrored when asked) or the
  // given one, and the surface's normal there.
  void SetRealtimeVertex(CHfStripBuffer& buffer, int32_t x, int32_t z, int32_t index, bool mirror,
                         bool useGiven, float given) const;
  // One wall from the lower height of the pass to the surface, along the thinned columns.
  void DrawRealtimeWall(CHfStripBuffer& buffer, uint32_t side, int32_t count, bool upper,
                        const RealtimeHeights& heights) const;
  // One surface (or its mirror) row pair by row pair.
  void DrawRealtimeSurface(CHfStripBuffer& buffer, int32_t count, bool clipped, bool mirror,
                           const RealtimeHeights& heights) const;
  // The shrunk box of the surface in object space: x and z from -h to N - 1 - h.
  void SurfaceBox(C3dBox& box) const;
  // Where along a shadow ray its own facets may start to shadow it: past the cells around its
  // start when its shading there is smoothed towards the light (CRay::SmoothedTowardsLight),
  // else from the start.
  double OwnShadowStart(const CRay& ray) const;
  void ReportHit(CRay& ray, double t, const C3dVector& point, const C3dVector& normal,
                 const C3dVector& shading);
  // A cap or wall: its plane, normal and the sample-space test point of its inside check.
  bool FaceCrossing(const CRay& ray, uint32_t face, bool widenCaps, double& t, C3dVector& point,
                    C3dVector& normal) const;

  // The map held with its samples, or null (error in the block, or no map of side x side).
  uint16_t* HoldSamples();
  // The map held for its first height rows of width samples; null with error set (16 when the
  // rows do not fit the block).
  uint16_t* HoldRows(int32_t width, int32_t height, int32_t& error);
  // Ends a hold of HoldSamples; the sample pointers go when nobody holds the map any more.
  void ReleaseSamples(bool changed);
  // The error of a failed hold: the block's own, 9 when it names none, 6 without a map.
  int32_t HoldError() const;
  static int32_t HoldErrorOf(const CSpoolMem* block);
  // The map made this object's own with its contents kept: 0 or 9 (the map then unchanged).
  int32_t OwnHeightMap();
  // The map replaced by a block of its own of n x n samples (contents unset), the old one kept
  // on failure: 0, 16 or 9.
  int32_t NewHeightMap(int32_t n);
  // After the samples changed without a rebuild: the grid walks cell by cell until rebuilt.
  void MarkGridStale();
  // Builds the grid whatever the animation state: 0, the block's error or 9.
  int32_t BuildGrid();

  HeightFieldReadState* readState_ = nullptr;
  const uint16_t* samples_ = nullptr;
  uint32_t renderHolds_ = 0;          // the holds renders took for their whole passes
  uint32_t renderGradientHolds_ = 0;  // of them, those that hold the gradient too
  bool symmetric_ = false;
  int32_t gradShift_ = 0;
  CSharedSpool heightMap_;
  CSharedSpool gradient_;
  double clipMin_ = 0.0;
  double clipMax_ = 0.0;
  uint32_t solidSides_ = 0;
  uint32_t booleanFaces_ = 0;
  bool smoothNormals_ = true;
  C3dBox box_;
  C3dVector spare_;
  CHeightGrid grid_;
  bool gridStale_ = false;
  // The memo of the rays traced outside a render.
  Memo ownMemo_;
};
