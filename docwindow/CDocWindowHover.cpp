// The pointer resting over the document window: its cursor, and once per resting spell the lines
// that the control palette's help line shows (the selection and its polygons over the scene, the
// document and the image size over the rendered image).
#include <string>

#include "app/CElementMessage.h"
#include "app/CharacterSets.h"
#include "app/Cursors.h"
#include "docwindow/CDocWindow.h"
#include "docwindow/CDocWindowPeers.h"
#include "app/FormatNumbers.h"
#include "docwindow/tools/CViewTool.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CEvent.h"
#include "quorl/CImElement.h"
#include "quorl/CIxText.h"
#include "quorl/QGeometry.h"
#include "quorl/QuorlResults.h"

namespace {

constexpr const char* kImageInfo = "image info";
// Indexes into the "image info" text list. A caller checks that the list holds more entries than
// the highest index it is about to use.
enum : int32_t { kImageSizeLine = 1, kKanjiOneSelected = 2, kCountLine = 3, kPolygonLine = 4 };
constexpr const char* kSceneNameSize = "13";
constexpr const char* kImageNameSize = "12";
// Space-bar cursors: both keys, Command alone, Option alone, neither.
enum : int32_t {
  kCursorZoomOut = 120,
  kCursorZoomIn = 121,
  kCursorTrack = 115,
  kCursorGrab = 108,
  kCursorAimLine = 124,
  kCursorImage = 118,
};

// The space-bar cursor; false when the table leaves the cursor as it is.
bool SetSpaceCursor(CAppl& appl, bool trackAllowed) {
  // Both keys are tested first, because either single-key test would also match them. Option alone
  // where tracking isn't allowed falls through to the last branch: the cursor stays as it is and
  // the result is false.
  const bool option = appl.OptionDown(), command = appl.CommandDown();
  if (option && command)
    SetCursorKind(kCursorZoomOut, false);
  else if (command)
    SetCursorKind(kCursorZoomIn, false);
  else if (option && trackAllowed)
    SetCursorKind(kCursorTrack, false);
  else if (!option)
    SetCursorKind(kCursorGrab, false);
  else
    return false;
  return true;
}

}  // namespace

void CDocWindow::SendHoverLines(const std::string& first, const std::string& second) {
  CElementMessage message(CElementMessage::kHelpLine, first.c_str(), second.c_str(), nullptr,
                          CElementMessage::kBroadcast);
  Function().Broadcast(message);
  if (peers_) peers_->ShowHelpLine(message);
}

// A given viewPoint skips the test for which window lies under the pointer, but the chiclet test
// still reads the real pointer position. Cursor work runs on every call, while the text goes out
// only while hoverInfoShown_ is false.
int32_t CDocWindow::SceneHover(const QPoint* viewPoint) {
  CAppl* appl = CAppl::Appl();
  if (!appl) return 0;
  QPoint point;
  if (viewPoint) {
    point = *viewPoint;
  } else {
    const QPoint desktop = appl->PointerLoc();
    CConsole* console = Console();
    // When another canvas lies under the pointer, neither the cursor nor the help line is touched.
    if (!console || console->CanvasAt(desktop) != this) return 0;
    point = ViewPointer(desktop);
  }
  C3dBaseCamera* view = ViewCamera();
  // Space takes precedence over chiclets, aim line and tool. Returning here leaves hoverInfoShown_
  // alone, so lines still due are sent once the key is up.
  if (appl->IsKeyDown(kVkSpace)) {
    SetSpaceCursor(*appl, view && (view == Camera(kMainCamera) || view == Camera(kDirectorCamera)));
    return 0;
  }
  // The chiclets are the window's elements, also under the real-time view that covers its picture.
  if (ChicletHover(QuorlDesktopToLocal(appl->PointerLoc()))) return 0;
  C3dBaseCamera* main = Camera(kMainCamera);
  if (main && main->IsTargetable() && main->HitTestAimLine(point.x, point.y) && !main->TrackTarget()) {
    SetCursorKind(kCursorAimLine, false);
    return 0;
  }
  const uint32_t n = selection_.Count();
  // With nothing selected the cursor is reset before the tool runs, so that a cursor the tool sets
  // survives. With a selection it is reset afterwards, and only if the tool returned 1, which also
  // stands for no tool or no wire view.
  if (n == 0) SetCursorNamed(nullptr, false);
  const int32_t taken = currentTool_ && wire_ ? currentTool_->MouseDrag(*wire_, point.x, point.y) : 1;
  if (taken == 1 && n != 0) SetCursorNamed(nullptr, false);
  if (hoverInfoShown_) return 0;

  CIxText texts(Environment(), kImageInfo);
  if (texts.IsValid() && texts.Count() > kPolygonLine) {
    // Summed in 64 bits, since many large objects together can exceed an int32_t.
    int64_t total = 0;
    int32_t count = int32_t(n);
    CDynArray<C3dObject*>& selected = model_.Selection();
    if (n > 0) {
      for (uint32_t i = 0; i < selected.Count(); ++i)
        if (C3dObject* object = selected[i]; object && object->IsValid()) total += object->GetPolygonCount();
    } else {
      // With nothing selected the lines describe the whole scene. The count is one less than the
      // table's entries, so a table of 8 gives 7, while the polygon sum walks every entry and
      // skips cameras and groups.
      const CObjectTable* objects = selection_.Objects();
      // Leaves before hoverInfoShown_ is set, so the next hover tries again.
      if (!objects || !objects->IsValid()) return kResultOutOfMemory;
      count = int32_t(objects->Count()) - 1;
      for (uint32_t i = 0; i < objects->Count(); ++i)
        if (C3dObject* object = objects->At(i); object &&
                                                object->GetFamily() != C3dBaseCamera::kCameraFamily &&
                                                object->GetKind() != C3dObject::kGroupKind)
          total += object->GetPolygonCount();
    }
    std::string first;
    if (selected.Count() == 1) {
      C3dObject* object = selected[0];
      std::string special;
      // The Kanji line gives only the number selected, not the name. Otherwise a camera shows its
      // special name if that lookup returns 0, and its own name if not.
      if (KanjiInterface())
        first = FormatNumbers(MacToWindows(texts.Text(kKanjiOneSelected)).c_str(), {int32_t(n)});
      else if (object->GetFamily() == C3dBaseCamera::kCameraFamily && SpecialObjectName(0, special) == 0)
        first = kSceneNameSize + special;
      else
        first = kSceneNameSize + MacToWindows(object->Name() ? object->Name() : "");
    } else {
      first = FormatNumbers(MacToWindows(texts.Text(kCountLine)).c_str(), {count});
    }
    // FormatNumbers is given 32-bit values: a total of 3,000,000,000 is shown as 2,147,483,647
    // rather than wrapping to a negative number.
    const int32_t shownTotal = total > INT32_MAX ? INT32_MAX : int32_t(total);
    SendHoverLines(first, FormatNumbers(MacToWindows(texts.Text(kPolygonLine)).c_str(), {shownTotal}));
  }
  // Set even when the text list was unusable, so it isn't loaded again on each hover. Tab and
  // Delete clear the flag because they change the selection.
  hoverInfoShown_ = true;
  return 0;
}

// Returns true when the pointer is on a visible chiclet, which makes SceneHover stop before the
// aim line and the tool.
bool CDocWindow::ChicletHover(QPoint local) {
  // The chiclet a press there would take (they overlap by two pixels).
  const CElement* over = nullptr;
  for (const CElement* chiclet : chiclets_)
    if (chiclet && chiclet->Visible() && QContains(chiclet->PhLocation(), local)) {
      over = chiclet;
      break;
    }
  // Moving straight from one chiclet to another also counts as a change, so the second one's help
  // is sent; resting on the same one sends nothing more.
  if (over != hoveredChiclet_) {
    // On a chiclet its help is due; off it, the selection's lines again.
    hoveredChiclet_ = over;
    hoverInfoShown_ = false;
  }
  if (!over) return false;
  SetCursorNamed(nullptr, false);
  if (hoverInfoShown_) return true;
  // The chiclet's name doubles as the name of its help text list.
  SendButtonHelp(over->Name().c_str());
  hoverInfoShown_ = true;
  return true;
}

void CDocWindow::SendButtonHelp(const char* list) {
  // A list with fewer than two entries sends nothing, and a null entry becomes an empty line.
  CIxText help(Environment(), list);
  if (help.IsValid() && help.Count() >= 2)
    SendHoverLines(MacToWindows(help.Text(0) ? help.Text(0) : ""),
                   MacToWindows(help.Text(1) ? help.Text(1) : ""));
}

int32_t CDocWindow::ImageHover() {
  CAppl* appl = CAppl::Appl();
  if (!appl) return 0;
  const QPoint desktop = appl->PointerLoc();
  if (appl->IsKeyDown(kVkSpace)) {
    SetSpaceCursor(*appl, true);
    return 0;
  }
  bool overPicture = false;
  int32_t button = -1;
  if (patch_ && patch_->IsShown()) {
    auto* marquee = dynamic_cast<CImElement*>(patch_);
    const CImage* picture = marquee ? marquee->Pictures().Image(0) : nullptr;
    const int32_t w = picture ? picture->Width() : 0;
    // The marquee lies in the view's pixels, as the pointer is converted.
    const QRect r = patch_->Location();
    const int32_t a = r.left - w < 0 ? 0 : r.left - w;
    const QPoint p = ViewPointer(desktop);
    const int32_t x = p.x, y = p.y;
    overPicture = a <= x && x <= a + w && r.top <= y && y <= r.bottom;
    button = PatchButtonAt(p);
  }
  // Compared before the canvas test below, so that moving off a handle button onto another window
  // still makes the image's lines due. A hidden patch gives -1 and counts as leaving too.
  if (button != hoveredPatchButton_) {
    // On a handle button its help is due; off it, the image's lines again.
    hoveredPatchButton_ = button;
    hoverInfoShown_ = false;
  }
  CConsole* console = Console();
  if (!console || console->CanvasAt(desktop) != this) return 0;
  if (overPicture || button >= 0) {
    SetCursorNamed(nullptr, false);
    if (button >= 0 && !hoverInfoShown_) {
      // PatchButtonAt gives 0 to 2 by height within the handle: 25 pixels down is past 20 but
      // short of 34, so it picks entry 1.
      SendButtonHelp(kPatchButtonHelp[button]);
      hoverInfoShown_ = true;
    }
    return 0;
  }
  SetCursorKind(kCursorImage, false);
  if (hoverInfoShown_) return 0;
  CIxText texts(Environment(), kImageInfo);
  if (texts.IsValid() && texts.Count() > kImageSizeLine) {
    // Without a view image the size line reads 0 by 0.
    const QPoint size = viewImage_ ? QPoint{viewImage_->Width(), viewImage_->Height()} : QPoint{0, 0};
    SendHoverLines(kImageNameSize + title_,
                   FormatNumbers(MacToWindows(texts.Text(kImageSizeLine)).c_str(), {size.x, size.y}));
  }
  hoverInfoShown_ = true;
  return 0;
}
