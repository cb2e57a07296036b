#include "scene/C3dObject.h"

#include <limits>

#include "materials/C3dBaseMaterial.h"
#include "scene/CDocumentModel.h"
#include "scene/ObjectReadState.h"

namespace {
int32_t gChangeSerial = 1;
constexpr uint32_t kTrackerGrowth = 32;
}  // namespace

int32_t C3dObject::TakeChangeSerial() { return gChangeSerial++; }

C3dObject::C3dObject() : transform_(this), link_(this) {
  flags_ = kNewObjectFlags;
  lastChangeSerial_ = TakeChangeSerial();
}

C3dObject::~C3dObject() {
  DiscardReadState();
  SetMaterial(nullptr);
  if (C3dObject* parent = Parent()) {
    parent->link_.RemoveChild(this);
    parent->ChildChanged();
  }
  while (C3dObject* child = Child(0)) {
    link_.RemoveChild(child);
    child->TransformChanged(TakeChangeSerial(), kNoticeAim | kNoticeTrackers);
    child->SetRenderFlags(kRenderLinked, false);
    ChildChanged();
  }
  if (trackTarget_) SetTrackTarget(nullptr);
  while (C3dObject* tracker = Tracker(0)) tracker->SetTrackTarget(nullptr);
  delete trackers_;
  trackers_ = nullptr;
  link_.Clear();
}

bool C3dObject::IsValid() const { return C3dAnimElement::IsValid(); }

void C3dObject::DiscardReadState() { SetReadState(nullptr); }

void C3dObject::SetReadState(ObjectReadState* state) {
  if (readState_ == state) return;
  delete readState_;
  readState_ = state;
}

int32_t C3dObject::CreateReadState() {
  ObjectReadState* state = new ObjectReadState;
  if (!state) return kResultOutOfMemory;
  SetReadState(state);
  return kResultOK;
}

C3dAnimElement* C3dObject::GetSubElement(int32_t list, int32_t) const {
  return list == 0 ? material_ : nullptr;
}

uint32_t C3dObject::SetFlags(uint32_t bits, bool on) {
  flags_ = on ? (flags_ | bits) : (flags_ & ~bits);
  return flags_;
}

uint32_t C3dObject::SetRenderFlags(uint32_t bits, bool on) {
  renderFlags_ = on ? (renderFlags_ | bits) : (renderFlags_ & ~bits);
  return renderFlags_;
}

void C3dObject::TransformChanged(int32_t serial, int32_t how) {
  if (serial == lastChangeSerial_) return;
  // A notice is never dropped because the object is still marked changed since it was drawn:
  // its descendants' cached matrices, its group's bounds and its trackers' aim depend on every
  // placement, drawn or not.
  lastChangeSerial_ = serial;
  transform_.Invalidate();
  flags_ |= kWorldBoxDirty;
  renderFlags_ |= kRenderChangedSinceDrawn;
  if ((how & kNoticeAim) && trackTarget_) AimAtTarget();
  if (C3dObject* parent = Parent()) parent->ChildChanged();
  for (uint32_t i = 0; i < ChildCount(); ++i) Child(i)->TransformChanged(serial, how);
  if (how & kNoticeTrackers) {
    const CDocumentModel* document = CDocumentModel::Current();
    for (uint32_t i = 0; i < TrackerCount(); ++i) {
      C3dObject* tracker = Tracker(i);
      if (document && document->InteractiveDrag() && tracker == document->CurrentViewCamera())
        continue;  // aimed when the drag ends
      tracker->TransformChanged(serial, (how & kNoticeForce) | kNoticeAim);
    }
  }
}

void C3dObject::ChildChanged() {
  if (C3dObject* parent = Parent()) parent->ChildChanged();
}

int32_t C3dObject::SetTrackTarget(C3dObject* target) {
  if (trackTarget_) {
    trackTarget_->RemoveTracker(this);
    trackTarget_ = nullptr;
  }
  if (!target || target == this) return kResultOK;
  if (target->trackTarget_ == this) return kResultOK;  // no mutual tracking
  const int32_t result = target->AddTracker(this);
  if (result == kResultOK) trackTarget_ = target;
  return result;
}

int32_t C3dObject::AddTracker(C3dObject* tracker) {
  if (!trackers_) {
    trackers_ = new CDynArray<C3dObject*>(CDynParms(0, kTrackerGrowth));
    if (!trackers_->IsValid()) {
      delete trackers_;
      trackers_ = nullptr;
      return kResultOutOfMemory;
    }
  }
  return trackers_->Append(&tracker, 1) ? kResultOK : kResultOutOfMemory;
}

void C3dObject::RemoveTracker(C3dObject* tracker) {
  if (!trackers_) return;
  for (uint32_t i = 0; i < trackers_->Count(); ++i)
    if ((*trackers_)[i] == tracker) {
      trackers_->Remove(i, 1);
      break;
    }
  if (trackers_->Count() == 0) {
    delete trackers_;
    trackers_ = nullptr;
  }
}

int32_t C3dObject::SetRealtimeContext(void* context) {
  realtimeContext_ = context;
  realtimeReady_ = context != nullptr;
  return kResultOK;
}

int32_t C3dObject::DropRealtimeGeometry() {
  realtimeReady_ = false;
  return kResultOK;
}

void C3dObject::SetMaterial(C3dBaseMaterial* material) {
  if (material == material_) return;
  if (material_ && material_->DropUse() <= 0) delete material_;
  material_ = material;
  if (material_) material_->AddUse();
}

const C3dBox& C3dObject::GetWorldBounds() {
  if (flags_ & kWorldBoxDirty) {
    const double inf = std::numeric_limits<double>::infinity();
    worldBox_ = C3dBox(C3dVector(inf), C3dVector(-inf));
    ComputeWorldBounds(worldBox_, transform_.WorldMatrix());
    flags_ &= ~kWorldBoxDirty;
  }
  return worldBox_;
}
