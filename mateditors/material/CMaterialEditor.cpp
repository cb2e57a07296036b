/*
 * Runs a modal dialog that edits a working material and touches the scene only when the edit is
 * accepted. SetupFromResource builds the elements and subscribes to the heartbeat; it comes before
 * Open, which fills the working material and hands it to the preview and the time strip. Both keep
 * pointing at that one object, so its contents are replaced but never the object itself.
 * RestartPreview leaves the drawing to Heartbeat, which renders while work is pending. Close
 * detaches the preview, applies the result if asked, and only then resets the working and undo
 * materials; the clipboard material keeps its contents.
 */
#include "mateditors/material/CMaterialEditor.h"

#include <new>

#include "editors/CEditorPeers.h"
#include "app/CElementMessage.h"
#include "app/CMenuTable.h"
#include "app/CUIController.h"
#include "app/ElementBinding.h"
#include "app/ElementForwarders.h"
#include "docwindow/CDocumentView.h"
#include "docwindow/CEditedDocument.h"
#include "editing/CMaterialDeepCopier.h"
#include "editing/CMaterialUndo.h"
#include "app/CenterOnConsole.h"
#include "quorl/CAppl.h"
#include "quorl/CCanvasResources.h"
#include "quorl/CImElement.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dObject.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CTimeContext.h"

CMaterialEditor::CMaterialEditor(CUICommandFunction& function, CResourceEnv* env, CUIController& controller,
                                 CEditorPeers& peers, CMatEditorPeers& matPeers)
    : CPaletteCanvas(function, env, kCanvasName),
      controller_(controller),
      peers_(peers),
      matPeers_(matPeers),
      copier_(CMaterialDeepCopier::Shared()) {
  // The embedded materials hold a use of their own, so use counting never deletes them.
  working_.AddUse();
  clipboard_.AddUse();
  undo_.AddUse();
  // Without a resource environment there are no help texts; Heartbeat tests for that and shows an
  // empty status line.
  if (env) helpTexts_ = std::make_unique<CIxText>(env, kHelpTexts);
  // The clock is looked up through the window on each call rather than kept, because the document
  // can be replaced during the editor's life.
  strip_.SetClockSource([this]() -> CTimeContext* {
    CEditedDocument* window = Window();
    return window ? &window->Model().Clock() : nullptr;
  });
}

CMaterialEditor::~CMaterialEditor() {
  // The heartbeat list holds a bare pointer to this editor, so the entry has to go before the
  // members do.
  if (subscribed_)
    if (CAppl* appl = CAppl::Appl()) appl->RemoveFromHCF(this, &CMaterialEditor::HeartbeatCallback);
  // The preview points at working_, so it is detached before that material is reset.
  preview_.SetMaterial(nullptr);
  // The trays' textures go with trayTextures_: no word may point at them then.
  for (CElement* tray : trays_)
    if (tray) tray->SetUserData(kTrayTextureWord, 0);
  working_.SetDefaults();
  undo_.SetDefaults();
  clipboard_.SetDefaults();
}

// Answers null for a null element and for one lying in another kind of canvas, so callers must
// test the result.
CMaterialEditor* CMaterialEditor::Of(const CElement* element) {
  return element ? dynamic_cast<CMaterialEditor*>(element->Canvas()) : nullptr;
}

// Null when the controller has no edited document. The lookup is repeated at each use, and callers
// in this file test the result.
CEditedDocument* CMaterialEditor::Window() const { return CEditedDocument::Of(controller_); }

CElement* CMaterialEditor::Named(const char* name) const {
  CElement* found = nullptr;
  const_cast<CMaterialEditor*>(this)->FindByName(name, &found);
  return found;
}

CElement* CMaterialEditor::Entry(CElement* parent, int32_t entry) {
  // The sign is tested before the cast to size_t, which would turn -1 into a huge index.
  if (!parent || entry < 0 || size_t(entry) >= parent->Descendency().size()) return nullptr;
  return parent->Descendency()[size_t(entry)];
}

// ---- Set-up ----------------------------------------------------------------------------------

namespace {
// Adds the children of a part canvas's root (in order) to the element.
int32_t AddParts(const CCanvasResources& res, CResourceEnv* env, const char* partCanvas, CElement* to) {
  const CCanvasRes* c = res.Canvas(partCanvas);
  if (!c || !to) return kResultNotFound;
  if (!to->Descendency().empty()) return kResultOK;  // built before
  // Element 0 is the part canvas's root, so the walk starts at 1 and takes only elements whose
  // parent index is 0. Deeper descendants are not added to the target directly.
  for (size_t i = 1; i < c->elements.size(); ++i) {
    if (c->elements[i].parent != 0) continue;
    CElement* part = CElement::CreateFromRes(res, partCanvas, c->elements[i].name, env);
    if (!part) return kResultOutOfMemory;
    to->AddDescendent(part);
  }
  return kResultOK;
}
}  // namespace

// Can run again on an editor already set up: the root, picture menu, preview picture, row parts
// and panel are each made only if absent. The first error ends it, leaving what was built so far
// in place.
int32_t CMaterialEditor::SetupFromResource(CResourceEnv* env) {
  if (!env) return kResultNotValid;
  CCanvasResources res;
  if (int32_t err = res.ReadFrom(*env)) return err;
  if (!Root()) {
    if (int32_t err = SetupFromRes(res, kCanvasName, env)) return err;
    CenterOnConsole(*this);
  }
  SetRootOptions(RootOptions() | kTakesHeartbeat);
  container_ = Named("mat comp container");
  middle_ = container_ ? FindSubElement(container_, "mat comp middle") : nullptr;
  CElement* stripParent = container_ ? FindSubElement(container_, "time controls") : nullptr;
  statusText_ = container_ ? dynamic_cast<CTxElement*>(FindSubElement(container_, "statustext")) : nullptr;
  // Only the middle and the strip's parent are required here. A missing status text is tolerated,
  // since Heartbeat checks the element before writing to it.
  if (!middle_ || !stripParent) return kResultNotFound;
  if (int32_t err = strip_.Setup(this, stripParent, env, true)) return err;
  if (int32_t err = BindSubElement(middle_, "shading mode", ForwardEventAsMessage, nullptr, nullptr))
    return err;
  if (int32_t err = BindSubElement(middle_, "down arrow", ForwardEventAsMessage, nullptr, nullptr))
    return err;

  // The menu moves into the member only once its popup is built, so a failed attempt leaves the
  // member null and the next set-up tries again.
  if (!pictureMenu_) {
    std::unique_ptr<CMenuTable> menu;
    if (int32_t err = CMenuTable::Create(env, kPictureMenu, menu)) return err;
    if (!menu) return kResultOutOfMemory;
    if (int32_t err = menu->BuildPopup()) return err;
    pictureMenu_ = std::move(menu);
  }

  if (int32_t err = FindAndBindSubElement(middle_, "preview", &previewElement_, ForwardEventAsMessage,
                                          nullptr, nullptr))
    return err;
  // This rectangle sizes the preview picture and its camera, and is later the place Heartbeat
  // renders to.
  previewRect_ = previewElement_->PhLocation();
  if (!preview_.Picture()) {
    preview_.SetDocument(&previewDocument_);
    CPreviewRenderer& renderer = preview_.Renderer();
    renderer.SetBlockSize(kPreviewCoarseBlock);
    renderer.SetInitialBlockSize(kPreviewFineBlock);
    if (int32_t err =
            preview_.Build(previewRect_.right - previewRect_.left, previewRect_.bottom - previewRect_.top,
                           true, true, CPreviewScene::kCurrent))
      return err;
  }
  ShowPreviewPicture(false);

  // The repeated rows, slider rows, trays and the transform panel come from part canvases.
  gridTop_ = FindSubElement(middle_, "grid top");
  gridBottom_ = FindSubElement(middle_, "grid bottom");
  valueSliders_ = FindSubElement(middle_, "value sliders");
  if (!gridTop_ || !gridBottom_ || !valueSliders_) return kResultNotFound;
  for (int32_t row = 0; row < kRowCount; ++row) {
    // Rows 0-4 are entries 0-4 of the top grid. The bottom grid counts from 0 again, so row 5 is
    // its entry 0 and row 12 its entry 7.
    rows_[size_t(row)] = row < kColorRows ? Entry(gridTop_, row) : Entry(gridBottom_, row - kColorRows);
    if (int32_t err =
            AddParts(res, env, row < kColorRows ? "mat color row" : "mat value row", rows_[size_t(row)]))
      return err;
  }
  for (int32_t s = 0; s < kSliderCount; ++s) {
    sliderRows_[size_t(s)] = Entry(valueSliders_, s);
    if (int32_t err = AddParts(res, env, "mat slider row", sliderRows_[size_t(s)])) return err;
  }
  CElement* trayArea = FindSubElement(container_, "tray area");
  for (int32_t t = 0; t < kTrayCount; ++t) {
    trays_[size_t(t)] = Entry(trayArea, t);
    if (int32_t err = AddParts(res, env, "mat tray", trays_[size_t(t)])) return err;
    // A tray's thumbnails are its entries 2, 3 and 4; the cast leaves null for an entry that is
    // absent or not an image element.
    for (int32_t k = 0; k < 3; ++k)
      thumbnails_[size_t(t)][size_t(k)] = dynamic_cast<CImElement*>(Entry(trays_[size_t(t)], 2 + k));
  }
  if (!panel_) {
    panel_ = CElement::CreateFromRes(res, "mat proc edit", "proc edit", env);
    if (!panel_) return kResultNotFound;
    // Hidden before it joins the root, so the panel does not appear until a tray's texture is to
    // be edited.
    panel_->Hide(false);
    Root()->AddDescendent(panel_);
    panel_->SetPriority(5, false);
  }
  for (CElement* e : panel_->Descendency()) e->SetGroup(kPanelGroup);
  scaleControl_ = FindSubElement(panel_, "scale control");
  rotateControl_ = FindSubElement(panel_, "rotate control");
  offsetControl_ = FindSubElement(panel_, "offset control");

  CAppl* appl = CAppl::Appl();
  if (!appl) return kResultNotValid;
  // Any earlier subscription is dropped first, so running set-up twice does not leave two
  // heartbeat entries for one editor.
  appl->RemoveFromHCF(this, &CMaterialEditor::HeartbeatCallback);
  subscribed_ = appl->SubscribeToHCF(this, &CMaterialEditor::HeartbeatCallback);
  if (!subscribed_) return kResultNotValid;
  // Comes last because the rows, slider rows, trays and panel have to be found before elements in
  // them can be bound.
  return BindGridElements();
}

// ---- Opening ---------------------------------------------------------------------------------

C3dBaseMaterial* CMaterialEditor::SourceMaterial() const {
  // Only the first selected object counts. If it is null or has no material, or nothing is
  // selected, the document's current material is used; without a window the answer is null.
  CEditedDocument* window = Window();
  if (!window) return nullptr;
  CDynArray<C3dObject*>& selected = window->Model().Selection();
  if (selected.Count() > 0 && selected[0] && selected[0]->Material()) return selected[0]->Material();
  return window->CurrentMaterial();
}

// Prepares one editing session: the working material first, then the preview and strip that point
// at it, and the grids last, so that they show the final state. An error returned midway leaves
// the earlier steps done.
int32_t CMaterialEditor::Open() {
  C3dBaseMaterial* source = SourceMaterial();
  if (int32_t err = FillPictureMenu()) return err;
  // With no source material the working material keeps its present contents, which are the
  // defaults after a Close.
  if (source)
    if (int32_t err = working_.CopyFrom(*source)) return err;
  CIxText names(Environment(), kMaterialNameList);
  // Set after the copy, so that a name brought along from the source does not stay. An absent or
  // empty list gives the fixed default name.
  working_.SetName(names.IsValid() && names.Count() > 0 ? names.Text(0) : kDefaultMaterialName);

  CEditedDocument* window = Window();
  // These are borrowed pointers into the open document, so they are fetched anew at each opening.
  previewDocument_.objects = window ? &window->Model().Objects() : nullptr;
  previewDocument_.sky = window ? window->Sky() : nullptr;
  previewDocument_.sun = window ? window->Sun() : nullptr;
  // The preview shows what its menu ticks. Current Object is the selection of this opening (the
  // preview was set up before the editor knew the document); an object that cannot be copied
  // leaves the shape shown before. A chosen shape that the last close freed is made again.
  if (preview_.CurrentCode() == CPreviewScene::kCurrent)
    preview_.UseSelectedObjectShape();
  else if (!preview_.ShownObject())
    if (int32_t err = preview_.ChooseMenuCode(preview_.CurrentCode())) return err;
  // The sky in use follows: the document's when the preview has no sky of its own, and the
  // document may have been replaced since the last opening. A sky that cannot be readied leaves
  // the preview without one, not the editor shut.
  preview_.SetPreviewObject(CPreviewScene::kOwnSkyAndSun, nullptr);
  preview_.SetMaterial(&working_);
  RestartPreview();
  preview_.UpdateCamera(previewRect_.right - previewRect_.left, previewRect_.bottom - previewRect_.top);
  for (int32_t t = 0; t < kTrayCount; ++t) SetScaleSliderLit(t, false, false);

  strip_.SetEventCallback([this](int32_t code) { return HandleStripRequest(code); });
  // The second argument is inverted: while the strip plays, EvaluateAtTime is told not to render
  // at once.
  strip_.SetTimeCallback([this](double& seconds, bool playing) { return EvaluateAtTime(seconds, !playing); });
  // The parameter range includes both ends, hence the count minus 1. Close removes this target
  // again.
  strip_.AddTarget(&working_, 0, working_.GetParamCount() - 1, true);
  strip_.SyncWithDocument();

  // A material without a single track gets a first key for all its parameters (-1) when auto-key
  // is on. One existing track is enough to stop this, so opening an animated material adds no
  // keys.
  bool tracked = false;
  for (int32_t p = 0; p < working_.Tracks().Size() && !tracked; ++p) tracked = working_.Tracks().GetTrack(p);
  if (!tracked && AutoKeyOn() && KeyMaterial(-1) == 0) strip_.UpdateKeyIndicator(true);
  return RefreshFromMaterial();
}

// ---- Keying ----------------------------------------------------------------------------------

bool CMaterialEditor::AutoKeyOn() const {
  // Without a document there is no clock, and auto-key counts as off.
  CEditedDocument* window = Window();
  return window && window->Model().Clock().autoKey;
}

double CMaterialEditor::DocumentTime() const {
  CEditedDocument* window = Window();
  return window ? window->Model().Clock().documentTime : 0.0;
}

void CMaterialEditor::ExtendDurationForKey() {
  CEditedDocument* window = Window();
  if (!window) return;
  CTimeContext& clock = window->Model().Clock();
  // Only a time strictly past the end extends the duration: a key at 10 s in a 10 s document
  // changes nothing, one at 12 s does. The strip's guides are updated to match.
  if (clock.documentTime > clock.documentDuration) {
    clock.ExtendDuration();
    strip_.UpdateGuides();
  }
}

int32_t CMaterialEditor::KeyElement(C3dAnimElement* element, int32_t parameter) {
  // With auto-key off this answers OK without setting a key and leaves changed_ as it was, so an
  // OK result alone does not prove that a key exists.
  if (!element || !AutoKeyOn()) return kResultOK;
  changed_ = 0;
  ExtendDurationForKey();
  bool changed = false;
  // SetKey reports through the flag whether it changed something. The flag is stored even when the
  // call fails, while the key indicator is lit only on success.
  const int32_t result = element->SetKey(DocumentTime(), changed, parameter);
  changed_ = changed ? 1 : 0;
  if (result == kResultOK) strip_.UpdateKeyIndicator(true);
  return result;
}

int32_t CMaterialEditor::KeyMaterial(int32_t parameter) { return KeyElement(&working_, parameter); }

// Has to run before the edit it protects. Each call overwrites the previous copy, so only the
// latest edit can be taken back.
int32_t CMaterialEditor::TakeUndoCopy() { return undo_.CopyFrom(working_); }

// Exchanges the working and undo materials through a temporary one. With A in working and B in
// undo, the first call gives B and A, and a second call brings A back, so the same command also
// redoes. Contents are copied rather than pointers swapped, which keeps the preview's and strip's
// pointers to working_ valid.
int32_t CMaterialEditor::UndoEdit() {
  C3dBaseMaterial* temporary = C3dBaseMaterial::Create();
  if (!temporary) return kResultOutOfMemory;
  std::unique_ptr<C3dBaseMaterial> owned(temporary);
  int32_t err = temporary->CopyFrom(working_);
  if (!err) err = working_.CopyFrom(undo_);
  if (!err) err = undo_.CopyFrom(*temporary);
  owned.reset();
  if (err) return err;
  // The grids and the preview do not watch the material, so both are told of the new contents.
  RefreshFromMaterial();
  RestartPreview();
  return kResultHandled;
}

// The renderer leaves its own values in the picture's alpha; laid over the dialog's face with them
// the preview showed half face, its colours washed out. It is shown opaque, as rendered.
void CMaterialEditor::ShowPreviewPicture(bool redraw) {
  auto* image = dynamic_cast<CImElement*>(previewElement_);
  if (!image || !preview_.Picture()) return;
  CImage shown(*preview_.Picture());
  shown.SetIVsA(0xFF);
  image->SetImage(shown, redraw);
}

void CMaterialEditor::RestartPreview() {
  // Nothing is drawn here; Heartbeat renders as long as the renderer reports pending work. Call
  // this after a change to the working material that the preview should show.
  preview_.SetMaterial(&working_);
  preview_.Renderer().Restart(true);
}

// ---- Closing and applying --------------------------------------------------------------------

int32_t CMaterialEditor::Close(bool apply) {
  // The order matters: the preview lets go of the working material first, the objects are then
  // changed from it, and only afterwards is it reset to defaults. Resetting it earlier would copy
  // defaults into the selection.
  HideTransformPanel();
  EndModal();
  preview_.FreeCachedObjects();
  preview_.SetMaterial(nullptr);
  for (int32_t t = 0; t < kTrayCount; ++t) BindTrayTexture(nullptr, t);
  // The editor closes either way; what changed before a failing object stays undoable.
  if (apply)
    if (int32_t err = ApplyToSelection())
      if (CAppl* appl = CAppl::Appl()) appl->Tell(err);
  working_.SetDefaults();
  undo_.SetDefaults();
  // Removes the strip's target set by Open, so that it does not go on driving the working material
  // of a closed editor.
  strip_.ClearTargets();
  strip_.SyncTimePalette();
  if (CDocumentView* window = CDocumentView::Of(controller_)) {
    // Only "ok" marks the scene dirty; the properties notice below goes out after "cancel" too.
    if (apply) window->SetDirtyBits(window->DirtyBits() | CDocumentView::kDirtyScene);
    window->ObjInfoChanged(CEditedDocument::kChangeProperties);
  }
  return kResultHandled;
}

int32_t CMaterialEditor::ApplyToSelection() {
  CEditedDocument* window = Window();
  if (!window) return kResultOK;
  // A fresh undo action for this run; ApplyToObject adds each object's state to it before changing
  // that object.
  materialUndo_.reset(new (std::nothrow) CMaterialUndo(copier_));
  working_.PrepareTextures();
  CDynArray<C3dObject*>& selected = window->Model().Selection();
  int32_t error = kResultOK;
  for (uint32_t i = 0; i < selected.Count() && !error; ++i) error = ApplyToObject(selected[i]);
  // Even after a failing object the ones changed before it stay undoable.
  if (materialUndo_ && materialUndo_->Count() > 0) {
    // Pushed before the apply error is returned. An action that recorded no object is not pushed,
    // so an empty selection adds no undo step.
    if (int32_t err = window->PushUndo(std::move(materialUndo_))) return err;
  }
  // After a failing object the document's current material stays as it was; it takes the working
  // material only when the whole selection succeeded, or was empty.
  if (error) return error;
  if (C3dBaseMaterial* defaults = window->CurrentMaterial())
    if (int32_t err = defaults->CopyFrom(working_)) return err;
  return kResultOK;
}

int32_t CMaterialEditor::ApplyToObject(C3dObject* object) {
  // Null, invalid and "camr" objects are passed over with OK, so one of them in the selection does
  // not stop the rest.
  if (!object || !object->IsValid() || object->GetFamily() == MakeFourCC("camr")) return kResultOK;
  // A group passes the material down to its children, at any depth. Its own material is not
  // touched, and the first failing child ends the walk.
  if (object->IsGroup()) {
    for (uint32_t i = 0; i < object->ChildCount(); ++i)
      if (int32_t err = ApplyToObject(object->Child(i))) return err;
    return kResultOK;
  }
  // An object whose state cannot be kept for undo is not changed.
  if (materialUndo_)
    if (int32_t err = materialUndo_->AddObject(object)) return err;
  // The target is the first argument and the source the second. Objects without a material are
  // left alone.
  if (C3dBaseMaterial* material = object->Material()) return copier_->CopyMaterial(*material, working_);
  return kResultOK;
}

void CMaterialEditor::SetMaterialCopier(CMaterialCopier* copier) {
  // copier_ is never null after this, so ApplyToObject uses it untested. The editor does not
  // delete the copier, which must therefore outlive its use here.
  copier_ = copier ? copier : CMaterialDeepCopier::Shared();
}

// ---- Heartbeat -------------------------------------------------------------------------------

int32_t CMaterialEditor::HeartbeatCallback(void* data, CCFEntryParms* parms) {
  // The data pointer is the one given when subscribing, and must have been made from a
  // CMaterialEditor pointer: the class has two bases, and a void pointer made from the second
  // could not be cast back this way.
  auto* editor = static_cast<CMaterialEditor*>(data);
  return editor ? editor->Heartbeat(parms) : 0;
}

// Finds the deepest shown element under the point that has a help number; among overlapping
// siblings the later one wins. The point is in the element's own coordinates, so a 100 wide
// element covers x from 0 to 99. Running it also calls hover procedures, so it is more than a
// lookup.
CElement* CMaterialEditor::FindHelpElement(CElement* element, QPoint point) {
  if (!element) return nullptr;
  const QRect r = element->Location();
  const bool inside =
      point.x >= 0 && point.y >= 0 && point.x < r.right - r.left && point.y < r.bottom - r.top;
  // A hidden element is not what the user points at: rows of the other layout share places.
  CElement* found = inside && element->IsShown() && element->Value(kHelpValue) != 0 ? element : nullptr;
  // The hover procedures of the elements under the pointer run from here as well.
  auto hover = [&point, inside](CElement* e) {
    if (!inside || !e->IsShown() || !e->PointerProc()) return;
    CElement* out = e;
    const QRect place = e->PhLocation();
    // The procedure expects canvas coordinates: local point (3, 4) in an element placed at (100,
    // 50) is passed as (103, 54).
    e->PointerProc()(e, &out, {place.left + point.x, place.top + point.y}, CEvent());
  };
  if (element->Descendency().empty()) {
    hover(element);
    return found;
  }
  // A hidden element hides its whole branch: neither its children's help nor their hover
  // procedures are reached.
  if (!element->IsShown()) return found;
  for (CElement* child : element->Descendency()) {
    // The panel is searched separately by Heartbeat, before the root, so it takes precedence over
    // what lies beneath it.
    if (child == panel_) continue;
    // Children are searched even when the point lies outside this element, so a child reaching
    // beyond its parent is still found.
    if (CElement* deeper = FindHelpElement(child, child->ParentToLocal(point))) found = deeper;
  }
  hover(element);
  return found;
}

// Does the idle work in order of priority: pointer, status line, tray thumbnails, then one preview
// pass.
int32_t CMaterialEditor::Heartbeat(CCFEntryParms* parms) {
  if (IgnoresHeartbeat(parms)) return 0;
  CAppl* appl = CAppl::Appl();
  if (!appl) return 0;
  strip_.FollowPointerAway(QuorlDesktopToLocal(appl->PointerLoc()));
  const uint32_t tick = QuorlClock::Ticks();
  // The unsigned difference stays right when the tick counter wraps: a last tick of 0xFFFFFFFF and
  // a present one of 2 give 3.
  if (tick - lastStatusTick_ >= kStatusTicks && Root()) {
    lastStatusTick_ = tick;
    const QPoint local = QuorlDesktopToLocal(appl->PointerLoc());
    CElement* found = nullptr;
    // The search takes a point in the element's own coordinates: the panel's, not its parent's.
    if (TransformPanelShown())
      found = FindHelpElement(panel_, panel_->ParentToLocal(panel_->Parent()->ParentToLocal(local)));
    if (!found) found = FindHelpElement(Root(), local);
    // The text is set only when the element changes. Moving to a place without help gives null
    // here, and the empty text then clears the line.
    if (found != lastHelp_) {
      lastHelp_ = found;
      std::string text;
      if (found && helpTexts_ && helpTexts_->IsValid()) {
        CIxTxHolder held(helpTexts_.get());
        if (held.IsHeld()) text = helpTexts_->Text(int32_t(found->Value(kHelpValue)));
      }
      if (CElement::IsValid(statusText_)) SetElementLocalText(statusText_, text, true, -1);
    }
  }
  // Thumbnails are finished before the preview goes on. Waiting input ends this heartbeat between
  // two steps, and the next one continues, so the dialog stays responsive.
  while (RenderTrayThumbnails() != kResultHandled)
    if (appl->InterruptionInQueue()) return 0;
  if (preview_.Renderer().Pending()) {
    // One call per heartbeat; the picture is shown after each, so the user sees the preview build
    // up.
    const int32_t result = preview_.Render(nullptr, previewRect_);
    ShowPreviewPicture(true);
    return result;
  }
  return 0;
}
