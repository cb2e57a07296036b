/*
 * Sets the palette up from its resource and turns the messages of its elements into edits, menus
 * and redraws. Setup runs in a fixed order: the elements are loaded and given default procedures,
 * the named ones are rebound and the zoned controls recorded, their zone maps are copied, and last
 * the heartbeat is subscribed. controls_ and zoneMaps_ share one index, which ties a control to
 * the map that ZoneAt reads. Messages come in through HandleElementMessage, and edits need the
 * document window given to SetDocWindow.
 */
#include "palettes/CEditPalette.h"

#include <cstring>

#include "app/ButtonBehaviours.h"
#include "app/ElementForwarders.h"
#include "docwindow/CDocumentView.h"
#include "docwindow/tools/CTransformTool.h"
#include "palettes/EditPaletteDrags.h"
#include "palettes/EditPaletteZones.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlResults.h"

namespace {
// The alignment buttons and the transform tool's align modes.
struct AlignName {
  const char* name;
  int32_t mode;
};
// The names must equal the element names in full, because HandleElementMessage looks them up here:
// "align y top" gives mode 5, which is handed to the transform tool unchanged.
constexpr AlignName kAlignNames[] = {
    {"align x left", 0},   {"align x center", 1}, {"align x right", 2}, {"align y bottom", 3},
    {"align y center", 4}, {"align y top", 5},    {"align z front", 6}, {"align z center", 7},
    {"align z back", 8},   {"align all", 9},
};
// Cursors of the alignment buttons by name prefix.
struct AlignCursor {
  const char* prefix;
  int32_t cursor;
};
// Matched on the first seven characters, so "align x left" and "align x center" share a cursor.
// "align all" fits no prefix and keeps the value it had.
constexpr AlignCursor kAlignCursors[] = {{"align x", CEditPalette::kCursorAxisX},
                                         {"align y", CEditPalette::kCursorAxisY},
                                         {"align z", CEditPalette::kCursorAxisZ}};

// Replaces whatever BindEveryElement set before. Passing null for both procedures therefore takes
// the plain press and glow away, as is done for the background and the palette's own tab.
void Bind(CElement* e, CElEventProc press, CElEventProc hover) {
  e->SetButtonDownProc(press);
  e->SetPointerProc(hover);
  e->SetKeyDownProc(nullptr);
}
}  // namespace

CEditPalette::CEditPalette(CUICommandFunction& function, CResourceEnv* env)
    : CPaletteCanvas(function, env, kCanvasName) {
  SetDraggable(true);
  SetStacking(kStackFloating);
  SetHasShadows(true);
  SetRootOptions(kTakesHeartbeat);
}

// The heartbeat subscription holds a bare pointer to this palette, so it has to go before the
// object does, or the next beat would call into freed memory.
CEditPalette::~CEditPalette() {
  if (CAppl* appl = CAppl::Appl()) appl->RemoveFromHCF(this, &CEditPalette::HeartbeatProc);
}

// Yields null for a null element, for one without a canvas, and for one on another kind of canvas,
// so element procedures can test the result alone.
CEditPalette* CEditPalette::Of(const CElement* element) {
  return element ? dynamic_cast<CEditPalette*>(element->Canvas()) : nullptr;
}

// The window is borrowed, not owned. Null is allowed and leaves AlignSelection and
// ConvertSelection with nothing to do.
int32_t CEditPalette::SetDocWindow(CDocumentView* window) {
  doc_ = window;
  return kResultOK;
}

int32_t CEditPalette::SetupFromResource(CResourceEnv* env) {
  if (!env) return kResultNotValid;
  if (!Root())
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
  // Every element presses and glows plainly; the named ones get their own below.
  BindEveryElement(&EditPressButtonDown, &EditHoverPointer);
  // This has to come before KeepZoneMaps, which dereferences the entries of controls_ without
  // testing them.
  if (int32_t err = BindElements()) return err;
  if (int32_t err = KeepZoneMaps()) return err;
  if (CAppl* appl = CAppl::Appl()) {
    // Removing first keeps this palette from being on the heartbeat list twice. If the new
    // subscription is refused, setup fails with 13.
    appl->RemoveFromHCF(this, &CEditPalette::HeartbeatProc);
    beating_ = appl->SubscribeToHCF(this, &CEditPalette::HeartbeatProc);
    if (!beating_) return 13;
  }
  if (Root()) Root()->Invalidated();
  return kResultOK;
}

// Stops at the first name the resource lacks and returns that error; bindings made up to then stay
// in place.
int32_t CEditPalette::BindElements() {
  auto image = [](CElement* e) { return dynamic_cast<CImElement*>(e); };
  CElement* e = nullptr;
  if (int32_t err = FindByName("edit palette background", &e)) return err;
  Bind(e, nullptr, nullptr);
  if (int32_t err = FindByName("edit text", &e)) return err;
  Bind(e, nullptr, nullptr);
  // The other tabs show through: only their hover flashes them.
  if (int32_t err = FindByName("create text", &e)) return err;
  Bind(e, &TabButtonDown, &TabTextHoverPointer);
  if (CImElement* tab = image(e)) tab->SetImOpacity(0.0, false);
  if (int32_t err = FindByName("sky&fog text", &e)) return err;
  Bind(e, &TabButtonDown, &TabTextHoverPointer);
  if (CImElement* tab = image(e)) tab->SetImOpacity(0.0, false);
  if (int32_t err = FindByName("create plopup", &e)) return err;
  Bind(e, &LibraryButtonDown, &LibraryHoverPointer);
  if (int32_t err = FindByName("edit plopup", &e)) return err;
  Bind(e, &LibraryButtonDown, &LibraryHoverPointer);
  if (int32_t err = FindByName("sky&fog plopup", &e)) return err;
  Bind(e, &LibraryButtonDown, &LibraryHoverPointer);

  if (int32_t err = FindByName("resize", &e)) return err;
  Bind(e, &ResizeButtonDown, &ResizePointer);
  controls_[kResize] = image(e);
  if (int32_t err = FindByName("rotate", &e)) return err;
  Bind(e, &RotateButtonDown, &RotatePointer);
  controls_[kRotate] = image(e);
  if (int32_t err = FindByName("reposition", &e)) return err;
  Bind(e, &RepositionButtonDown, &RepositionPointer);
  controls_[kReposition] = image(e);
  if (int32_t err = FindByName("randomize", &e)) return err;
  Bind(e, &RandomizeDialButtonDown, &RandomizeDialPointer);
  controls_[kRandomizeDial] = image(e);
  if (int32_t err = FindByName("randomize control", &e)) return err;
  Bind(e, &RandomizeDragButtonDown, &EditHoverPointer);
  randomizeControl_ = image(e);
  // A name can be found and still belong to an element that is not an image, which leaves a null
  // here. Refusing it now lets later code use the controls without checking.
  for (CImElement* control : controls_)
    if (!control) return kResultNotValid;
  if (!randomizeControl_) return kResultNotValid;

  if (int32_t err = FindByName("align", &e)) return err;
  Bind(e, &EditPressButtonDown, &EditHoverPointer);
  const auto& buttons = e->Descendency();
  // The walk covers the descendants of the align group. The cursor goes into value 1 of a button
  // whose name starts with one of the axis prefixes.
  for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
    CElement* button = *it;
    Bind(button, &EditPressButtonDown, &EditHoverPointer);
    for (const AlignCursor& c : kAlignCursors)
      if (button->Name().compare(0, std::strlen(c.prefix), c.prefix) == 0) button->SetValue(1, c.cursor);
  }
  if (int32_t err = FindByName("convert object", &e)) return err;
  Bind(e, &ConvertListButtonDown, &EditHoverPointer);
  // The option buttons pop their menus up where they were pressed.
  if (int32_t err = FindByName("materials options", &e)) return err;
  Bind(e, &ForwardEventAsMessage, &EditHoverPointer);
  if (int32_t err = FindByName("resize options", &e)) return err;
  Bind(e, &ForwardEventAsMessage, &EditHoverPointer);
  if (int32_t err = FindByName("rotate options", &e)) return err;
  Bind(e, &ForwardEventAsMessage, &EditHoverPointer);
  if (int32_t err = FindByName("reposition options", &e)) return err;
  Bind(e, &ForwardEventAsMessage, &EditHoverPointer);
  if (int32_t err = FindByName("align options", &e)) return err;
  Bind(e, &ForwardEventAsMessage, &EditHoverPointer);
  if (int32_t err = FindByName("randomize options", &e)) return err;
  Bind(e, &ForwardEventAsMessage, &EditHoverPointer);
  return kResultOK;
}

// The copy must be made before MakeZonesOpaque runs, because the first picture is among those it
// changes and its stored alpha is what marks the zones. The remaining pictures of a control get no
// map of their own.
int32_t CEditPalette::KeepZoneMaps() {
  for (int32_t i = 0; i < kZonedControls; ++i) {
    CImElement* control = controls_[size_t(i)];
    const CImage* first = control->Pictures().Image(0);
    if (!first) return kResultNotValid;
    auto map = std::make_unique<CImage>();
    if (map->CopyIVs(*first) != kResultOK) return kResultOutOfMemory;
    zoneMaps_[size_t(i)] = std::move(map);
    for (int32_t p = 0; p < control->PictureCount(); ++p)
      if (CImage* picture = control->Pictures().Image(p)) MakeZonesOpaque(*picture);
  }
  return kResultOK;
}

int32_t CEditPalette::ZoneAt(const CElement* control, QPoint where) const {
  for (int32_t i = 0; i < kZonedControls; ++i)
    if (controls_[size_t(i)] == control) {
      // The map is addressed from the control's top-left corner: with the control at (40, 100),
      // the point (52, 130) reads pixel (12, 30). An element that is not a zoned control gives 0.
      const QRect r = control->PhLocation();
      return ZoneAtPixel(zoneMaps_[size_t(i)].get(), {where.x - r.left, where.y - r.top});
    }
  return 0;
}

int32_t CEditPalette::RandomizeMode() const {
  const CImElement* dial = controls_[kRandomizeDial];
  return dial ? dial->Index() : 0;
}

// With redraw the new picture reaches the screen at once through ShowPicture, which also accepts a
// null dial; without it the index changes quietly and shows at a later redraw.
void CEditPalette::SetRandomizeMode(int32_t mode, bool redraw) {
  CImElement* dial = controls_[kRandomizeDial];
  if (redraw)
    ShowPicture(dial, mode);
  else if (dial)
    dial->SetIndex(mode, false);
}

int32_t CEditPalette::HandleElementMessage(CElementMessage& m) {
  // Tested before the visibility check below, since this message is what brings a hidden palette
  // up.
  if (m.kind == CElementMessage::kUsed && m.NameIs("edit text")) {
    ToFront();
    Show();
    UpdateIfVisible();
    if (doc_) doc_->Redraw(false);
    return kResultHandled;
  }
  if (!Visible() || !IsSetUp()) return 0;
  if (m.kind != CElementMessage::kUsed) return CPaletteCanvas::HandleElementMessage(m);
  if (m.className && std::strcmp(m.className, "convert object") == 0) {
    // The element name carries the kind chosen in the conversion list. Success is reported as
    // handled, so the sender can tell it from the 0 that a hidden palette returns.
    const int32_t result = ConvertSelection(m.elementName);
    return result == kResultOK ? kResultHandled : result;
  }
  for (const AlignName& a : kAlignNames)
    if (m.NameIs(a.name)) return AlignSelection(a.mode);
  // The option names count only when the message comes from this palette's own group; the
  // alignment names above are accepted from any group.
  if (m.GroupIs(kCanvasName)) {
    if (m.NameIs("materials options")) return MaterialsOrAlignMenu(m.elementName, kMaterialsMenu, m.point1);
    if (m.NameIs("align options")) return MaterialsOrAlignMenu(m.elementName, kAlignMenu, m.point1);
    if (m.NameIs("resize options")) return TransformOptionsMenu(m.elementName, kResizeMenu, m.point1);
    if (m.NameIs("rotate options")) return TransformOptionsMenu(m.elementName, kRotateMenu, m.point1);
    if (m.NameIs("reposition options")) return TransformOptionsMenu(m.elementName, kRepositionMenu, m.point1);
    if (m.NameIs("randomize options")) return RandomizeMenu(m.point1);
  }
  return CPaletteCanvas::HandleElementMessage(m);
}

int32_t CEditPalette::AlignSelection(int32_t mode) {
  CTransformTool* tool = doc_ ? doc_->TransformTool() : nullptr;
  // Without a document window or transform tool the click is used up and nothing changes.
  if (!tool) return kResultHandled;
  // If the edit cannot be opened, nothing has moved yet, so the function leaves without closing it
  // or refreshing the window.
  if (int32_t err = tool->BeginEdit()) return err;
  int32_t result = tool->AlignSelection(mode);
  // The edit is closed either way, so that what did move can be undone.
  const int32_t ended = tool->EndEdit();
  // The first error wins: a failed alignment keeps its own code even when closing the edit
  // succeeds, and a failure to close shows only after a good alignment.
  if (result == kResultOK) result = ended;
  // The lists and the view are refreshed after a failure too, since some objects may already have
  // moved.
  doc_->RebuildObjectLists(true);
  doc_->Redraw(true);
  doc_->ObjInfoChanged(CEditedDocument::kChangeProperties);
  doc_->UpdateView(false);
  return result == kResultOK ? kResultHandled : result;
}

bool CEditPalette::LiveChanges(CEditedDocument& doc) {
  return (doc.DocumentFlags() & CEditedDocument::kWirePreview) || doc.IsKeyDown(kVkF10);
}

void CEditPalette::ShowPicture(CImElement* element, int32_t index) {
  if (!element || element->SetIndex(index) != kResultOK) return;
  // The console is updated right away because callers such as ConvertListButtonDown go on to loop
  // while the button is held, and the new picture has to be visible during that loop.
  if (element->Canvas() && element->Canvas()->Console()) element->Canvas()->Console()->Update();
}
