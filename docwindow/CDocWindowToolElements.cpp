// The window's own buttons and menus: zoom to the patch, textures and preview switches, camera
// reset, the reposition, rotate, resize and align menus, background and edit space, the render
// buttons, the document size, the memory dots and the view control.
#include <array>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "app/CElementMessage.h"
#include "docwindow/CDocWindow.h"
#include "docwindow/CWireframeView.h"
#include "docwindow/tools/CTransformTool.h"
#include "editing/CTransformUndo.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/QuorlResults.h"
#include "render/CRenderSettings.h"

namespace {

constexpr uint32_t kValueByte = 0xFF;
// A memory-dot camera holding a stored view (its second flags word).
constexpr uint32_t kHoldsStoredView = 0x80000;
// The order in which "view control" 8 resets the standard views.
constexpr std::array<int32_t, 8> kResetOrder = {0, 7, 1, 3, 4, 2, 5, 6};
// Snap modes of the align menu: the centre to the grid, onto the ground, to the world origin;
// and the align mode that brings every centre to the first one's.
constexpr int32_t kSnapToGrid = 9;
constexpr int32_t kSnapToGround = 10;
constexpr int32_t kSnapToWorld = 11;
constexpr int32_t kAlignCentres = 9;

// Copies one camera's view into another, which keeps its own name and selection state.
void CopyView(const C3dBaseCamera& from, C3dBaseCamera& to, const char* name) {
  const std::string kept = name ? name : (to.Name() ? to.Name() : "");
  const bool selected = to.IsSelected();
  from.CopyTo(&to);
  to.SetName(kept.c_str());
  to.SetFlags(C3dObject::kSelected, selected);
}

}  // namespace

int32_t CDocWindow::HandleToolElement(CElementMessage& message) {
  const int32_t value = int32_t(message.data[0]);
  if (message.NameIs("render all button") || message.NameIs("resume render button") ||
      message.NameIs("clear & render button"))
    return RenderButton(message);
  if (message.NameIs("zoom to selection")) {
    const int32_t* area = settings_.Record().renderArea;
    const int32_t err = ZoomDirectorToRect({area[1], area[0], area[3], area[2]}, true);
    return err ? err : kResultHandled;
  }
  if (message.NameIs("textures on/off button")) {
    SetTexturesOff((value & kValueByte) != 0);
    return kResultHandled;
  }
  if (message.NameIs("preview mode button")) return SetPreviewMode((value & kValueByte) != 0);
  if (message.NameIs("reset camera")) {
    // A standard view has no undo of its own; the director's is a working view.
    if (value != kDirectorCamera)
      if (int32_t err = ForgetUndo()) return err;
    SetStandardView(value);
    UpdateViewProjection();
    Redraw(true);
    ObjInfoChanged(kChangeView);
    if (value == kMainCamera)
      if (int32_t err = AutoKeyMainCamera(-1)) return err;
    return kResultHandled;
  }
  if (message.NameIs("reposition options") || message.NameIs("rotate options") ||
      message.NameIs("resize options"))
    return TransformOptions(message);
  if (message.NameIs("align options")) return AlignOptions(FourCC(value));
  if (message.NameIs("background selector")) {
    // A picture background (a non-zero picture id) is the display palette's, not built here.
    if (message.data[1] == 0 && wire_) {
      wire_->SetBackgroundColor(uint32_t(value));
      wire_->SetPlainBackground(true);
    }
    Redraw(false);
    if (int32_t err = UpdateView(false)) return err;
    ObjInfoChanged(kChangeProperties);
    return 0;
  }
  if (message.NameIs("edit space")) {
    if (value >= 1 && value <= 3) editSpace_ = value == 1 ? 1 : value == 2 ? 0 : 2;
    Redraw(false);
    return 0;
  }
  if (message.NameIs("size document")) {
    Redraw(true);
    return SetDocumentSize(message.point1, message.point2);
  }
  if (message.NameIs("view dot")) return ViewDot(message);
  if (message.NameIs("view control")) return ViewControl(value);
  return 0;
}

int32_t CDocWindow::SetPreviewMode(bool on) {
  if (on)
    renderSettings_.options |= CRenderSettings::kAdaptivePass;
  else
    renderSettings_.options &= ~uint32_t(CRenderSettings::kAdaptivePass);
  return kResultHandled;
}

int32_t CDocWindow::TransformOptions(const CElementMessage& message) {
  const FourCC code = FourCC(message.data[0]);
  enum Op { kNone, kPosition, kRotation, kSize, kFlip } op = kNone;
  C3dVector axis(0.0);
  if (message.NameIs("reposition options") && code == MakeFourCC("urep")) op = kPosition;
  if (message.NameIs("rotate options") && code == MakeFourCC("urot")) op = kRotation;
  if (message.NameIs("resize options")) {
    if (code == MakeFourCC("uscl")) op = kSize;
    if (code == MakeFourCC("flpx")) op = kFlip, axis = C3dVector(1.0, 0.0, 0.0);
    if (code == MakeFourCC("flpy")) op = kFlip, axis = C3dVector(0.0, 1.0, 0.0);
    if (code == MakeFourCC("flpz")) op = kFlip, axis = C3dVector(0.0, 0.0, 1.0);
  }
  // Unknown choices of the rotate menu are not this window's; the others are ignored.
  if (op == kNone) return message.NameIs("rotate options") ? 0 : kResultHandled;
  // Without memory for the undo the objects still change.
  std::unique_ptr<CTransformUndo> undo(new (std::nothrow) CTransformUndo(&model_.Clock()));
  CDynArray<C3dObject*>& selected = model_.Selection();
  uint32_t treated = 0;
  for (uint32_t i = 0; i < selected.Count(); ++i) {
    C3dObject* object = selected[i];
    if (!object) continue;
    if (undo) undo->AddObject(object);
    switch (op) {
      case kPosition:
        object->ResetPosition();
        break;
      case kRotation:
        object->ResetRotation();
        break;
      case kSize:
        object->ResetSize();
        break;
      default: {
        const C3dBox& box = object->GetWorldBounds();
        object->RotateAbout((box.min + box.max) * 0.5, {axis, -1.0});
        break;
      }
    }
    ++treated;
  }
  if (undo && treated > 0)
    if (int32_t err = PushUndo(std::move(undo))) return err;
  Redraw(op == kPosition);
  ObjInfoChanged(kChangeProperties);
  return kResultHandled;
}

int32_t CDocWindow::AlignOptions(FourCC code) {
  if (code == MakeFourCC("land")) return LandSelection() == 0 ? kResultHandled : kResultOutOfMemory;
  const bool grid = code == MakeFourCC("grid");
  int32_t snap = -1;
  if (grid) snap = kSnapToGrid;
  if (code == MakeFourCC("grnd")) snap = kSnapToGround;
  if (code == MakeFourCC("wrld")) snap = kSnapToWorld;
  if (snap < 0 && code != MakeFourCC("toge")) return 0;
  CTransformTool* tool = transformTool_.get();
  if (!tool) return kResultOutOfMemory;
  if (int32_t err = tool->BeginEdit()) return err;
  int32_t opError = snap >= 0 ? tool->SnapSelection(snap) : tool->AlignSelection(kAlignCentres);
  if (grid) opError = 0;
  // The edit is closed whatever the operation answered, so that what it changed can be undone.
  const int32_t endError = tool->EndEdit();
  if (opError) return opError;
  if (endError) return endError;
  Redraw(false);
  ObjInfoChanged(kChangeProperties);
  return kResultHandled;
}

static_assert(CDocSettings::kDotCount == CDocWindow::kCameraCount - CDocWindow::kStandardViews &&
              CDocSettings::kDotSourceViews == CDocWindow::kStandardViews);

int32_t CDocWindow::DotSource(int32_t dot) const {
  return dot >= 0 && dot < int32_t(dotSources_.size()) ? dotSources_[size_t(dot)] : -1;
}

int32_t CDocWindow::ViewDot(const CElementMessage& message) {
  const int32_t n = int32_t(message.data[0]), before = int32_t(message.data[1]),
                after = int32_t(message.data[2]);
  C3dBaseCamera* dot = n >= 0 && n < kCameraCount - kStandardViews ? Camera(kStandardViews + n) : nullptr;
  if (!dot || !dot->IsValid()) return kResultNotHandled;
  C3dBaseCamera* main = Camera(kMainCamera);
  C3dBaseCamera* director = Camera(kDirectorCamera);
  char name[8];
  std::snprintf(name, sizeof name, "dot%d", n);
  if (n == 0) {
    // Dot 0 keeps the director's view from before it was reset.
    if (director) {
      SetViewCamera(director);
      CopyView(*director, *dot, name);
    }
    dotSources_[0] = kDirectorCamera;
    if (int32_t err = SetStandardView(kDirectorCamera)) return err;
    if (main) main->SetFlags(C3dObject::kInactive, false);
  } else if (after == 0) {
    dot->SetRenderFlags(kHoldsStoredView, false);
  } else if (after == 2 && before == 0) {
    C3dBaseCamera* view = ViewCamera();
    if (view) {
      CopyView(*view, *dot, name);
      int32_t source = -1;
      for (int32_t i = 0; i < kStandardViews; ++i)
        if (Camera(i) == view) source = i;
      dotSources_[size_t(n)] = source;
      dot->SetRenderFlags(kHoldsStoredView, true);
    }
  } else if (after == 2 && (before == 1 || before == 2)) {
    const int32_t source = dotSources_[size_t(n)];
    const int32_t v = source >= 0 && source < kStandardViews ? source : before;
    C3dBaseCamera* camera = Camera(v);
    // A recalled view replaces the camera's with no undo of its own (the director's is a working
    // view): the older edit goes, so that Undo cannot take it back in its place.
    if (camera && camera != director)
      if (int32_t err = ForgetUndo()) return err;
    if (camera) {
      CopyView(*dot, *camera, nullptr);
      camera->SetRenderFlags(kHoldsStoredView, false);
      if (camera == main) {
        selection_.Remove(main);
        main->SetFlags(C3dObject::kInactive, true);
      } else if (main) {
        main->SetFlags(C3dObject::kInactive, false);
      }
      SetViewCamera(camera);
    }
  }
  TakeViewCamera(ViewCamera());
  if (ViewCamera() == main)
    if (int32_t err = AutoKeyMainCamera(-1)) return err;
  Redraw(true);
  ObjInfoChanged(kChangeView);
  return kResultHandled;
}

int32_t CDocWindow::ViewControl(int32_t view) {
  C3dBaseCamera* main = Camera(kMainCamera);
  if (view >= 0 && view < kStandardViews) {
    C3dBaseCamera* camera = Camera(view);
    if (!camera || !main) return 0;
    // The standard views but the main one carry the hidden bit: seen from the main camera its
    // body is hidden, from any other view it shows.
    if (camera->C3dObject::IsShown() && camera == main) {
      selection_.Remove(main);
      main->SetFlags(C3dObject::kInactive, true);
    } else if (!camera->C3dObject::IsShown()) {
      main->SetFlags(C3dObject::kInactive, false);
    }
    SetViewCamera(camera);
  } else if (view == kStandardViews) {
    // Every view back to standard and the main camera's keys gone: no undo of its own, so none of
    // an older edit either.
    if (int32_t err = ForgetUndo()) return err;
    SetViewCamera(Camera(kDirectorCamera));
    for (int32_t v : kResetOrder)
      if (int32_t err = SetStandardView(v)) return err;
    if (main)
      if (int32_t err = main->DeleteAllTracks(true)) return err;
  } else {
    return 0;
  }
  TakeViewCamera(ViewCamera());
  Redraw(true);
  return kResultHandled;
}

void CDocWindow::TakeViewCamera(C3dBaseCamera* camera) {
  SetViewCamera(camera);
  SetSkyOrthographicFlag();
  UpdateViewProjection();
}
