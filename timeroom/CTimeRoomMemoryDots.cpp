// The preview's eight memory dots: a press stores the preview camera in an unset dot and gives it
// back from a set one; with Option a set dot is cleared.
#include "app/CElementMessage.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CAppl.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlResults.h"
#include "timeroom/CTimeRoom.h"

// A dot counts as set only when it shows picture 1 and a camera is stored under its index.
// MemoryDotCameras_ grows on demand, so an index past its end means unset.
bool CTimeRoom::MemoryDotIsSet(const CImElement* dot) const {
  if (!dot || dot->UserData(2) == 0 || dot->Index() != 1) return false;
  // A dot whose store failed has no camera behind it and counts as unset.
  const intptr_t index = dot->UserData(0);
  return index >= 0 && size_t(index) < MemoryDotCameras_.size() && MemoryDotCameras_[size_t(index)];
}

int32_t CTimeRoom::StoreMemoryDot(int32_t index) {
  if (index < 0 || index >= kMemoryDots || !PreviewCamera_) return kResultNotValid;
  // The list must reach the index itself: dot 4 needs five entries.
  if (!GrowMemoryDotCameras(size_t(index) + 1)) return kResultOutOfMemory;
  std::unique_ptr<C3dBaseCamera>& entry = MemoryDotCameras_[size_t(index)];
  // An entry is created once and then reused. Clearing a dot leaves its camera in place, and the
  // next store copies over it.
  if (!entry) {
    entry = MakeCamera();
    if (!entry) return kResultOutOfMemory;
  }
  return PreviewCamera_->CopyTo(entry.get());
}

int32_t CTimeRoom::MemoryDotButtonDown(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  auto* dot = dynamic_cast<CImElement*>(element);
  CTimeRoom* room = Of(element);
  // The dots work only while the room looks through its own preview camera; otherwise the press is
  // accepted without effect.
  if (!dot || !room || !room->PreviewCamera_ || room->ViewCamera_ != room->PreviewCamera_.get())
    return kResultOK;
  const int32_t index = int32_t(dot->UserData(0));
  const bool set = room->MemoryDotIsSet(dot);
  // Clearing changes only the picture and opacity, which is enough for MemoryDotIsSet to answer
  // false. It returns before the message below is sent.
  if (set && CAppl::AltHeld()) {
    dot->SetIndex(0, false);
    dot->SetImOpacity(0.0, true);
    return kResultOK;
  }
  if (set) {
    if (int32_t err = room->MemoryDotCameras_[size_t(index)]->CopyTo(room->PreviewCamera_.get())) return err;
    // The camera is copied during playback too, but the refresh is left out then.
    if (!room->Playing())
      if (int32_t err = room->RefreshPreview(false, false)) return err;
  } else {
    // Picture 1 marks a set dot, so a dot with a single picture stores nothing and merely becomes
    // opaque.
    if (dot->PictureCount() > 1) {
      dot->SetIndex(1, false);
      if (int32_t err = room->StoreMemoryDot(index)) {
        // Shown as set, a dot without a camera would recall nothing.
        dot->SetIndex(0, false);
        dot->SetImOpacity(0.0, true);
        return err;
      }
    }
    dot->SetImOpacity(1.0, true);
    room->HoveredMemoryDot_ = dot;
  }
  CElementMessage message(CElementMessage::kUsed, dot, room->LocalToQuorlDesktop(where), where,
                          CElementMessage::kBroadcast);
  return dot->Notification(message.kind, &message);
}

int32_t CTimeRoom::HoverMemoryDotPointer(CElement* element, CElement** out, QPoint, const CEvent& event) {
  if (out) *out = element;
  auto* dot = dynamic_cast<CImElement*>(element);
  CTimeRoom* room = Of(element);
  if (!dot || !room) return kResultOK;
  // The event arrives in desktop coordinates and must be made local to the room to compare with
  // the dot's rectangle.
  const bool inside = QContains(dot->PhLocation(), room->QuorlDesktopToLocal(event.where));
  if (inside && room->PreviewCamera_ && room->ViewCamera_ == room->PreviewCamera_.get()) {
    if (room->HoveredMemoryDot_ == dot) return kResultOK;
    // Only one unset dot shows at a time, so the previous one fades when the pointer reaches
    // another. A set dot stays visible.
    if (auto* previous = dynamic_cast<CImElement*>(room->HoveredMemoryDot_);
        previous && !room->MemoryDotIsSet(previous))
      previous->SetImOpacity(0.0, true);
    dot->SetImOpacity(1.0, true);
    room->HoveredMemoryDot_ = dot;
  } else if (!inside && room->HoveredMemoryDot_ == dot && !room->MemoryDotIsSet(dot)) {
    // Reached only for an unset dot. A set dot remains the hovered one after the pointer leaves,
    // until another dot takes over.
    room->HoveredMemoryDot_ = nullptr;
    dot->SetImOpacity(0.0, true);
  }
  return kResultOK;
}
