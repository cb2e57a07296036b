/*
 * Implements a terrain object whose surface is a square map of 16-bit samples in a shareable
 * block, with a grid built from them. The samples are reached by holding the block, and the stored
 * sample pointers are cleared when its last hold goes. A changed map rebuilds the grid, or only
 * marks it stale during playback, and a new side length also rescales the object and resets its
 * box. Since a block may be shared with other terrains, OwnHeightMap has to come before samples
 * are changed in place.
 */
#include "terrain/C3dHeightField.h"

#include <utility>

#include "math/C3dMatrix.h"
#include "quorl/CSpoolMem.h"
#include "quorl/QuorlError.h"
#include "scene/CDocumentModel.h"
#include "scene/CElementTable.h"
#include "scene/animation/CTrackTable.h"

namespace {

// The object units of one sample step in y: the full height range is one unit high.
constexpr double kPlainHeightRange = 65535.0;
// Twice 65,535, in line with the box of a symmetric terrain, which reaches as far below zero as
// above it.
constexpr double kSymmetricHeightRange = 131070.0;

}  // namespace

C3dHeightField::C3dHeightField() = default;

C3dHeightField::~C3dHeightField() {
  // The sample pointers are cleared first and the map is released last, so the grid is not left
  // pointing into a block that is gone.
  samples_ = nullptr;
  grid_.SetSamples(nullptr);
  SetOwnReadState(nullptr);
  DropRealtimeGeometry();
  grid_.Clear();
  gradient_.Release();
  heightMap_.Release();
}

C3dObject* C3dHeightField::CreatePlain() { return NewElementWithDefaults<C3dHeightField>(); }

C3dObject* C3dHeightField::CreateSymmetric() {
  C3dHeightField* made = NewElementWithDefaults<C3dHeightField>();
  // SetDefaults clears this flag, so it can be set only afterwards.
  if (made) made->symmetric_ = true;
  return made;
}

int32_t C3dHeightField::NewInTable(C3dHeightField*& out, CElementTable* table) {
  // Stays null on every failure; the caller gets the object only once it is valid, entered in the
  // table if one was given, and has its defaults.
  out = nullptr;
  C3dHeightField* made = new C3dHeightField();
  if (!made) return kResultOutOfMemory;
  if (!made->IsValid()) {
    delete made;
    return 13;  // not valid after construction
  }
  if (table) {
    const int32_t added = table->Add(made, 1073741823u, 0, 0);
    if (added != kResultOK) {
      delete made;
      return added;
    }
  }
  made->SetDefaults();
  out = made;
  return kResultOK;
}

void C3dHeightField::SetDefaults() {
  C3dObject::SetDefaults();
  clipMin_ = -0.00001;  // samples 0 and 65535 lie inside
  clipMax_ = 1.00001;
  symmetric_ = false;
  solidSides_ = 0;
  booleanFaces_ = kAllSides;
  smoothNormals_ = true;
  ResetBox();
}

int32_t C3dHeightField::CopyTo(C3dElement* destination) const {
  auto* to = dynamic_cast<C3dHeightField*>(destination);
  if (!to) return kResultNotHandled;
  if (to != this) {
    to->symmetric_ = symmetric_;
    to->gradShift_ = gradShift_;
    // The maps are shared, not duplicated; OwnHeightMap separates the terrains later.
    to->heightMap_.ShareFrom(heightMap_);
    to->gradient_.ShareFrom(gradient_);
    to->clipMin_ = clipMin_;
    to->clipMax_ = clipMax_;
    to->solidSides_ = solidSides_;
    to->booleanFaces_ = booleanFaces_;
    to->smoothNormals_ = smoothNormals_;
    to->box_ = box_;
    to->spare_ = spare_;
    // The grid is built from the shared map instead of being copied, so the map must be in place
    // first.
    const int32_t built = to->PrepareGrid();
    if (built != kResultOK) return built;
  }
  return C3dObject::CopyTo(destination);
}

int32_t C3dHeightField::GetPolygonCount() const {
  const int64_t n = Side();
  // 64 bits are needed: side 40,000 gives 3,200,000,000, which is then capped at INT32_MAX.
  const int64_t count = 2 * n * n;
  return count > INT32_MAX ? INT32_MAX : int32_t(count);
}

void C3dHeightField::ComputeWorldBounds(C3dBox& box, const C3dMatrix& world) {
  C3dBox::Transform(box, box_, world);
}

void C3dHeightField::ResetBox() {
  // Half the side in whole samples plus a margin of 0.01, so side 5 gives 2.01. The heights get
  // the same margin beyond 32,767.5 or 65,535.
  const double h = double(Side() / 2) + 0.01;
  const double y = symmetric_ ? 65535.01 : 32767.51;
  box_ = C3dBox(C3dVector(-h, -y, -h), C3dVector(h, y, h));
}

void C3dHeightField::SurfaceBox(C3dBox& box) const {
  // Samples 0 ... N - 1 of the surface, for odd sides too.
  const int32_t n = Side();
  // Side 5 runs from -2 to 2, but side 4 from -2 to 1, because the last sample is n - 1.
  const double h = double(n / 2);
  box = C3dBox(C3dVector(-h, box_.min.y, -h), C3dVector(double(n - 1) - h, box_.max.y, double(n - 1) - h));
}

int32_t C3dHeightField::AdjustScale(int32_t oldSide) {
  const int32_t n = Side();
  if (n == oldSide || n <= 0) return kResultOK;
  CObjectTransform& transform = Transform();
  transform.UpdateOriginParams();
  C3dVector& scale = transform.OriginParams().scale;
  // Keeps the size in x and z: going from 100 to 200 samples turns a scale of 0.02 into 0.01. The
  // height scale does not depend on the side.
  if (oldSide != 0) {
    scale.x = scale.x * oldSide / n;
    scale.z = scale.z * oldSide / n;
  } else {
    // With no earlier side to keep a size from, the whole terrain becomes one unit wide.
    scale.x = scale.z = 1.0 / n;
    scale.y = 1.0 / (symmetric_ ? kSymmetricHeightRange : kPlainHeightRange);
  }
  transform.UpdateOriginMatrix();
  return kResultOK;
}

int32_t C3dHeightField::PrepareGrid() {
  if (CDocumentModel::AnimationMode() & 1) {
    // Playback goes on without the rebuild; the next render or pick makes it.
    gridStale_ = true;
    return kResultOK;
  }
  return BuildGrid();
}

int32_t C3dHeightField::BuildGrid() {
  ownMemo_.pendingSerial = 0;  // a hit kept from the old map is no hit of the new one
  const int32_t n = Side();
  CSpoolMem* block = heightMap_.Block();
  // Side 1,000 needs 2,000,000 bytes. Without a usable map the reset grid counts as current, and
  // the result is success.
  if (!block || n < 2 || uint64_t(block->Length()) < 2ull * uint64_t(n) * uint64_t(n)) {
    grid_.Reset(n);
    gridStale_ = false;
    return kResultOK;
  }
  if (!block->Hold()) return QuorlError_(block->Error());
  samples_ = reinterpret_cast<const uint16_t*>(block->Data());
  grid_.SetSamples(samples_);
  const int32_t built = grid_.Build(n);
  block->Release(false, false);
  // An outer holder may still be using the block; only when no hold is left would these pointers
  // dangle.
  if (block->HoldCount() == 0) {
    samples_ = nullptr;
    grid_.SetSamples(nullptr);
  }
  if (built != kResultOK) {
    grid_.Reset(n);
    // Unlike the case without a map, a failed build stays marked as stale, so it can be tried
    // again.
    gridStale_ = true;
    return built;
  }
  gridStale_ = false;
  return kResultOK;
}

int32_t C3dHeightField::HeightMapChanged(int32_t oldSide) {
  const int32_t built = PrepareGrid();
  if (built != kResultOK) return built;
  // Scale and box depend on the side, so a new map of the same side leaves them alone.
  if (Side() == oldSide) return kResultOK;
  const int32_t scaled = AdjustScale(oldSide);
  ResetBox();
  return scaled;
}

int32_t C3dHeightField::GetSample(int32_t column, int32_t row, uint16_t& out) {
  const int32_t n = Side();
  CSpoolMem* block = heightMap_.Block();
  if (!block || column < 0 || row < 0 || column >= n || row >= n) return kResultOutOfRange;
  const uint64_t index = uint64_t(column) + uint64_t(row) * uint64_t(n);
  // Each sample takes two bytes: column 1, row 2 of side 4 is index 9 and needs a block of at
  // least 20 bytes.
  if (2 * index + 2 > block->Length()) return kResultOutOfRange;
  if (!block->Hold()) return QuorlError_(block->Error());
  out = reinterpret_cast<const uint16_t*>(block->Data())[index];
  ReleaseSamples(false);
  return kResultOK;
}

int32_t C3dHeightField::SetKey(double time, bool& changed, int32_t parameter) {
  const int32_t n = Side();
  if ((parameter == kParamScale || parameter == -1) && n != kNewSide && n > 0) {
    // Scale keys are kept as if the terrain had the new side, so that a later resampling keeps
    // the keyed world size.
    C3dVector size;
    GetSize(size);
    // The changed size serves the key alone and is put back whatever the result; a side of twice
    // kNewSide keys twice the size.
    SetSize(size * (double(n) / kNewSide));
    const int32_t result = C3dObject::SetKey(time, changed, parameter);
    SetSize(size);
    return result;
  }
  return C3dObject::SetKey(time, changed, parameter);
}

int32_t C3dHeightField::Evaluate(double time, bool& changed, int32_t parameter) {
  // Read before the tracks run, since evaluating them can replace the map and its side.
  const int32_t oldSide = Side();
  const int32_t result = C3dObject::Evaluate(time, changed, parameter);
  if (result != kResultOK) return result;
  if (!Tracks().GetTrack(kParamHeightMap) || !Tracks().Changed(kParamHeightMap)) return kResultOK;
  return HeightMapChanged(oldSide);
}

// Null means that the hold failed, and HoldError then gives the reason. Each success needs one
// ReleaseSamples.
uint16_t* C3dHeightField::HoldSamples() {
  CSpoolMem* block = heightMap_.Block();
  if (!block || !block->Hold()) return nullptr;
  uint16_t* data = reinterpret_cast<uint16_t*>(block->Data());
  samples_ = data;
  return data;
}

void C3dHeightField::ReleaseSamples(bool changed) {
  CSpoolMem* block = heightMap_.Block();
  if (!block) return;
  block->Release(changed, false);
  if (block->HoldCount() == 0) {
    samples_ = nullptr;
    grid_.SetSamples(nullptr);
  }
}

int32_t C3dHeightField::HoldErrorOf(const CSpoolMem* block) {
  if (!block) return kResultNotFound;
  const int32_t error = QuorlError_(block->Error());
  // A failed hold with no recorded error must not be reported as 0.
  return error != kResultOK ? error : kResultOutOfMemory;
}

int32_t C3dHeightField::HoldError() const { return HoldErrorOf(heightMap_.Block()); }

int32_t C3dHeightField::OwnHeightMap() {
  if (heightMap_.IsEmpty() || heightMap_.ShareCount() <= 1) return kResultOK;
  // Copy first: the shared block stays with its other holders, and with us when the copy fails.
  CSharedSpool own;
  const int32_t copied = own.CopyFrom(heightMap_.Block());
  if (copied != kResultOK) return copied;
  // CopyFrom was given only the block, so the companion is carried over separately.
  own.SetCompanion(heightMap_.Companion());
  heightMap_ = std::move(own);
  return kResultOK;
}

int32_t C3dHeightField::NewHeightMap(int32_t n) {
  // The product is checked in 64 bits before the byte count is narrowed to 32.
  if (n < 2 || uint64_t(n) * uint64_t(n) > kMaxSamples) return kResultOutOfRange;
  CSharedSpool fresh;
  const int32_t made = fresh.MakeUnique(uint32_t(2 * uint64_t(n) * uint64_t(n)));
  if (made != kResultOK) return made;
  fresh.SetGridSize(n);
  CSpoolMem* block = fresh.Block();
  // Tries that the new block can be held before the old map is given up; on failure heightMap_ is
  // unchanged.
  if (!block->Hold()) return HoldErrorOf(block);
  block->Release(false, false);
  heightMap_ = std::move(fresh);
  MarkGridStale();
  return kResultOK;
}

void C3dHeightField::MarkGridStale() {
  ownMemo_.pendingSerial = 0;
  // The grid describes the map that was replaced, so it is reset at once, whereas PrepareGrid
  // during playback only sets the mark.
  grid_.Reset(Side());
  gridStale_ = true;
}
