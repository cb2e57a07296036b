/*
 * Sets up and tears down the time room and gives its other methods their access to the document.
 * The document is looked up through the controller on every call, so the change marks do nothing
 * and the clock is null when there is none. The Grow methods and MakeCamera report failure by
 * false or null.
 */
#include "timeroom/CTimeRoom.h"

#include <new>

#include "app/CUIController.h"
#include "docwindow/CEditedDocument.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CAppl.h"
#include "quorl/CCanvasResources.h"
#include "quorl/CElement.h"
#include "quorl/CImElement.h"
#include "quorl/CResourceEnv.h"
#include "quorl/QuorlResults.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CTimeContext.h"

void VelocityPreset::Clear() {
  curve.reset();
  picture.reset();
  // Only the in-use bit is cleared: flags of 0x3 become 0x2, so a cleared built-in preset still
  // answers true to BuiltIn().
  flags &= ~uint32_t(kInUse);
}

CTimeRoom::CTimeRoom(CUICommandFunction& function, CResourceEnv* env, CUIController* controller)
    : CPaletteCanvas(function, env, kCanvasName), controller_(controller) {
  SetRootOptions(kTakesHeartbeat);
  // The marker and strip pictures are read once; a file without them leaves the sets empty.
  if (env && env->IsOpen()) {
    CCanvasResources resources;
    if (resources.ReadFrom(*env) == kResultOK) {
      // Copied into the member because resources ends with this block.
      if (const CIxImage* set = resources.PictureSet(std::to_string(kMarkerPictureSet)))
        MarkerPictures_ = *set;
      if (const CIxImage* set = resources.PictureSet(std::to_string(kStripPictureSet))) StripPictures_ = *set;
    }
  }
}

CTimeRoom::~CTimeRoom() {
  HoveredMarker_ = nullptr;
  HoveredElement_ = nullptr;
  // The heartbeat holds this room's pointer and must not be called after destruction.
  if (subscribed_)
    if (CAppl* appl = CAppl::Appl()) appl->RemoveFromHCF(this, &CTimeRoom::RoomHeartbeat);
  // Must come before the presets are cleared below, as saving picks them by their in-use flag.
  if (IsSetUp()) SaveVelocityPresets();
  for (CImElement* slot : PresetSlots_)
    if (slot) slot->SetImageProc(nullptr);
  for (VelocityPreset& preset : VelocityPresets_) preset.Clear();
}

CTimeRoom* CTimeRoom::Of(const CElement* element) {
  return element ? dynamic_cast<CTimeRoom*>(element->Canvas()) : nullptr;
}

CEditedDocument* CTimeRoom::Document() const { return CEditedDocument::Of(controller_); }

void CTimeRoom::MarkDocumentChanged() const {
  if (CEditedDocument* doc = Document()) doc->SetDocumentFlags(doc->DocumentFlags() | kDocChanged);
}

void CTimeRoom::ChangedWithoutUndo() const {
  if (CEditedDocument* doc = Document()) doc->ForgetUndo();
  MarkDocumentChanged();
}

CTimeContext* CTimeRoom::DocumentClock() const {
  CEditedDocument* doc = Document();
  return doc ? &doc->Model().Clock() : nullptr;
}

// Never shrinks; new entries start at 0.0, and a failed allocation leaves the old times intact.
bool CTimeRoom::GrowTimeDotTimes(size_t count) {
  if (TimeDotTimes_.size() >= count) return true;
  try {
    TimeDotTimes_.resize(count, 0.0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool CTimeRoom::GrowMemoryDotCameras(size_t count) {
  if (MemoryDotCameras_.size() >= count) return true;
  try {
    MemoryDotCameras_.resize(count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

std::unique_ptr<C3dBaseCamera> CTimeRoom::MakeCamera() {
  std::unique_ptr<C3dBaseCamera> camera(static_cast<C3dBaseCamera*>(C3dBaseCamera::Create()));
  // An invalid camera is freed here, so callers need only test for null.
  if (camera && !camera->IsValid()) camera.reset();
  return camera;
}
