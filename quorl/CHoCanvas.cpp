/*
 * Builds a canvas's element tree from its resource record and passes input on to the elements'
 * handlers. Setup turns the record's entries into elements in order, making each the root or
 * hanging it under one built earlier. A press goes first to an edit control under the pointer,
 * otherwise by hit test to an element; a key goes to the key element or else round the registered
 * ones. Drawing paints the canvas first, then the tree over it.
 */
#include "quorl/CHoCanvas.h"

#include "quorl/CCanvasResources.h"
#include "quorl/CConsole.h"
#include "quorl/CEditControl.h"
#include "quorl/CImElement.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlTypes.h"

// The class letter picks the type: 'i' for pictures, 't' for text, anything else a plain element.
// An unknown picture set does not stop the build; the element is just left without pictures.
// Without an env, text lists are skipped.
CElement* BuildElement(const CElementRes& e, const CCanvasResources& res, CResourceEnv* env) {
  CElement* el = nullptr;
  if (e.cls == 'i') {
    auto* im = new CImElement(e.name, e.rect, e.cls);
    if (const CIxImage* set = res.PictureSet(e.pictures)) {
      im->SetPictures(*set, false);
      im->SetIndex(e.index, false);
    }
    el = im;
  } else if (e.cls == 't') {
    auto* tx = new CTxElement(e.name, e.rect, e.cls);
    CFoStyle style;
    // A negative number means no style; the CFoStyle defaults then stay, as they do when the
    // number is not found.
    if (e.style >= 0) style.SetupFromRes(res, e.style);
    tx->SetTxStyle(style, false);
    tx->SetTxLocalString(e.text, false);
    // A list that cannot be read leaves the element with its own string only.
    if (env && !e.pictures.empty() && tx->SetTxList(env, e.pictures, false) == kResultOK)
      tx->SetTxIndex(e.index, false);
    el = tx;
  } else {
    el = new CElement(e.name, e.cls, e.rect);
  }
  el->SetPriority(e.priority, false);
  el->SetLocationMode(e.locationMode);
  if (e.flags & CElementRes::kHidden) el->Hide(false);
  if (e.flags & CElementRes::kInactive) el->Deactivate();
  return el;
}

int32_t CHoCanvas::SetupFromRes(const CCanvasResources& res, const std::string& name, CResourceEnv* env) {
  const CCanvasRes* c = res.Canvas(name);
  if (!c) return kResultNotFound;
  if (!IsValid() || c->elements.empty()) return kResultNotValid;
  SetBkColor(c->background);
  // A record with an empty rectangle leaves the canvas where it is.
  if (c->rect.Width() > 0 && c->rect.Height() > 0) SetLocation(c->rect);
  std::vector<CElement*> built;
  for (const CElementRes& e : c->elements) {
    CElement* el = BuildElement(e, res, env);
    if (e.parent < 0) {
      elements_.SetRoot(el);
      el->SetCanvas(this);
    } else {
      // The parent index counts into built, so a parent must come before its children in the
      // record: parent 0 means the first element.
      built[size_t(e.parent)]->AddDescendent(el);
      elements_.Register(el);
    }
    built.push_back(el);
  }
  Invalidate();
  return kResultOK;
}

int32_t CHoCanvas::SetupFromRes(CResourceEnv& env, const std::string& name) {
  CCanvasResources res;
  if (int32_t err = res.ReadFrom(env)) return err;
  return SetupFromRes(res, name, &env);
}

int32_t CHoCanvas::HandleButtonDown(const CEvent& event) {
  const QPoint p = QuorlDesktopToLocal(event.where);
  // An edit control lies over the elements and takes presses on it, once the element it lies
  // over has heard of the press (unless that deleted the control).
  if (CEditControl* edit = CEditControl::At(this, p)) {
    // The serial is read before the handler runs, because afterwards the pointer may be stale, or
    // its address may belong to a newer control.
    const uint64_t serial = edit->Serial();
    if (CElement* element = edit->Element(); CElement::IsValid(element) && element->ButtonDownProc()) {
      CElement* out = element;
      element->ButtonDownProc()(element, &out, p, event);
      if (!CEditControl::IsLive(edit, serial)) return 0;
    }
    edit->HandlePress(event);
    return 0;
  }
  if (!Root()) return 0;
  CElement* hit = Root()->HitTest(p, CElement::kWithButtonDown);
  if (!hit) return 0;
  CElement* out = hit;
  return hit->ButtonDownProc()(hit, &out, p, event);
}

int32_t CHoCanvas::HandlePointer(const CEvent& event) {
  if (!Root()) return 0;
  const QPoint p = QuorlDesktopToLocal(event.where);
  CElement* hit = Root()->HitTest(p, CElement::kWithPointer);
  if (!hit) return 0;
  CElement* out = hit;
  return hit->PointerProc()(hit, &out, p, event);
}

int32_t CHoCanvas::HandleKeyDown(const CEvent& event) {
  const QPoint p = QuorlDesktopToLocal(event.where);
  // An active key element with a handler has the final say: its result is returned even when 0,
  // and no other element is asked.
  if (keyElement_ && keyElement_->KeyDownProc() && keyElement_->IsActive()) {
    CElement* out = keyElement_;
    return keyElement_->KeyDownProc()(keyElement_, &out, p, event);
  }
  for (int32_t i = 0; i < elements_.Count(); ++i) {
    CElement* e = nullptr;
    elements_.Element(i, &e);
    if (!e->KeyDownProc() || !e->IsActive() || !e->Visible()) continue;
    CElement* out = e;
    // A non-zero result ends the search, while 0 lets the next element have the key.
    if (int32_t r = e->KeyDownProc()(e, &out, p, event)) return r;
  }
  return 0;
}

void CHoCanvas::Draw(const QRect& area) {
  CCanvas::Draw(area);
  if (Root()) Root()->DrawTree(Destination(), area);
}
