/*
 * Scatters objects from records that Prepare draws, one per start matrix, so Prepare must run
 * before Apply. Objects find their record by list index, so the list must follow the order of the
 * start matrices. Scale and position build up in the record and are then written to the object,
 * while rotation is worked out afresh from the start orientation at each step.
 */
#include "editing/CRandomizeOp.h"

#include <cmath>

#include "math/Random.h"
#include "scene/C3dObject.h"
#include "scene/SelectionHooks.h"

namespace {
// Maps a draw of 0 to 32767 onto 0 to 1.
constexpr double kUnit = 1.0 / 32767.0;
constexpr uint32_t kPendingSize = 0x10;
constexpr uint32_t kPendingRotation = 0x8;
constexpr uint32_t kPendingPosition = 0x4;
}  // namespace

CRandomizeOp::CRandomizeOp(const MatrixList* startMatrices)
    : CSelectionOp(startMatrices), records_(CDynParms(0, kGrowth)) {}

int32_t CRandomizeOp::Prepare() {
  amount = 1.0;
  accumulated = 0.0;
  records_.Remove(0, records_.Count());
  const MatrixList* starts = StartMatrices();
  const uint32_t count = starts && starts->IsValid() ? starts->Count() : 0;
  for (uint32_t i = 0; i < count; ++i) {
    Record record{};
    record.params.Reset();
    DecomposeMatrix((*starts)[i], record.params);
    // A draw of 0 gives 0.95 and one of 32767 gives 1.05; one factor serves all three axes, so
    // proportions are kept.
    const double r = QRand() * kUnit * 0.1 + 0.95;
    record.scale[0] = record.scale[1] = record.scale[2] = r;
    for (double& d : record.direction) d = QRand() * kUnit - 0.5;
    // Folding the sign and doubling turns [-0.5, 0.5] into [0, 1]: -0.3 becomes 0.6.
    if (upwardOnly) record.direction[1] = std::fabs(record.direction[1]) * 2.0;
    record.orientation.SetRandom();
    if (!records_.Append(&record, 1)) return kResultOutOfMemory;
  }
  return kResultOK;
}

int32_t CRandomizeOp::Apply(const ObjectList& list) {
  for (uint32_t i = 0; i < list.Count(); ++i) {
    // Set before the skip below, so locked objects and group members still use up their index and
    // the rest keep their own records.
    SetRunningIndex(int32_t(i));
    C3dObject* object = list[i];
    if (object->IsLocked(false) || IsGroupMember(object)) continue;
    if (const int32_t error = ApplyToObject(object, C3dMatrix())) return error;
  }
  return kResultOK;
}

int32_t CRandomizeOp::ApplyToObject(C3dObject* object, const C3dMatrix&) {
  const uint32_t index = uint32_t(RunningIndex());
  if (index >= records_.Count()) return kResultOutOfMemory;
  Record& record = records_[index];
  CTransformParams& params = record.params;
  uint32_t pending = object->PendingTransform();
  CObjectTransform& transform = object->Transform();
  transform.UpdateParams();  // the orientation kept when rotation is off
  const double step = amount * 0.1;
  // An accumulated amount of 50 gives 0.5, halfway from the start orientation to the drawn one.
  const double fraction = accumulated * 0.01;

  if (!scaleOff) {
    double* scale = &params.scale.x;
    for (int k = 0; k < 3; ++k) {
      const double r = record.scale[k] == 0.0 ? 1.0 : record.scale[k];
      // Dividing by the same factor takes a step back: 2 * 1.05 = 2.1, and 2.1 / 1.05 = 2 again. A
      // factor of zero counts as 1, which avoids a division by zero.
      scale[k] = amount < 0.0 ? scale[k] / r : scale[k] * r;
    }
    pending |= kPendingSize;
  }
  if (!rotateOff) {
    transform.ObjectParams().orientation.Slerp(fraction, params.orientation, record.orientation, 0.0f);
    pending |= kPendingRotation;
  }
  // With a step amount of 1 and a direction of 0.5, the object moves 0.05 along the axis.
  params.position.x += step * record.direction[0];
  if (!verticalOff) params.position.y += step * record.direction[1];
  params.position.z += step * record.direction[2];
  pending |= kPendingPosition;

  CTransformParams& live = transform.ObjectParams();
  live.position = params.position;
  live.position.twist = 0.0f;
  live.position.rollCarry = 0.0f;
  live.shear = params.shear;
  live.scale = params.scale;
  transform.UpdateMatrix();
  object->SetPendingTransform(pending);
  AnnounceChange(object, C3dObject::kNoticeAim | C3dObject::kNoticeTrackers);
  return kResultOK;
}
