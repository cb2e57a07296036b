/*
 * Maintains a tree of rectangles in which a parent owns its children, and maps it to canvas
 * coordinates for drawing, hit testing and redraw. Locations are relative to the parent, so
 * PhLocation climbs the ancestors on each call. Drawing visits siblings by ascending priority and
 * hit testing goes backwards through the same order, so what is drawn last is found first. Size
 * changes run down through ParentResized, while events leave through Notification to the canvas.
 */
#include "quorl/CElement.h"

#include <algorithm>
#include <unordered_set>

#include "quorl/CCanvas.h"
#include "quorl/CCanvasResources.h"
#include "quorl/CHoCanvas.h"
#include "quorl/CConsole.h"
#include "quorl/QuorlResults.h"

namespace {
// Every live element, so that code holding an element from before can ask whether it still exists.
std::unordered_set<const CElement*>& LiveElements() {
  // A function-local static exists from its first use, so even an element constructed during
  // static initialisation can register.
  static std::unordered_set<const CElement*> live;
  return live;
}
}  // namespace

CElement::CElement(const std::string& name, char cls, const QRect& location)
    : CExObject(name, cls), location_(location) {
  LiveElements().insert(this);
}

CElement::~CElement() {
  LiveElements().erase(this);
  // Deletes whatever is still in the list, so a child to be destroyed elsewhere must first leave
  // through RemoveDescendent.
  for (CElement* c : children_) delete c;
}

bool CElement::IsValid(const CElement* element) { return element && LiveElements().count(element) != 0; }

void CElement::SetCanvas(CCanvas* canvas) {
  canvas_ = canvas;
  if (canvas) SetGroup(canvas->Name());
  for (CElement* c : children_) c->SetCanvas(canvas);
}

void CElement::AddDescendent(CElement* child) {
  // A child that already has a parent is left where it is, which keeps it from having two owners.
  if (!child || child->parent_) return;
  child->parent_ = this;
  children_.push_back(child);
  child->SetCanvas(canvas_);
}

std::unique_ptr<CElement> CElement::RemoveDescendent(CElement* child) {
  const auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return nullptr;
  children_.erase(it);
  child->parent_ = nullptr;
  child->SetCanvas(nullptr);
  return std::unique_ptr<CElement>(child);
}

CElement* CElement::FindByPathName(const std::string& path) const {
  const size_t bar = path.find('|');
  const std::string head = path.substr(0, bar);
  for (CElement* c : children_) {
    if (c->Name() != head) continue;
    if (bar == std::string::npos) return c;
    // When the rest of the path fails under this child, the loop goes on to later siblings of the
    // same name.
    if (CElement* found = c->FindByPathName(path.substr(bar + 1))) return found;
  }
  return nullptr;
}

QRect CElement::PhLocation() const {
  QRect r = location_;
  // Adds each ancestor's offset less its origin: left 10 inside a parent at left 100 with origin x
  // 5 gives 105.
  for (const CElement* p = parent_; p; p = p->parent_)
    r = QOffset(r, p->location_.left - p->origin_.x, p->location_.top - p->origin_.y);
  return r;
}

QPoint CElement::ParentToLocal(QPoint p) const {
  return {p.x - location_.left + origin_.x, p.y - location_.top + origin_.y};
}

QPoint CElement::LocalToParent(QPoint p) const {
  return {p.x + location_.left - origin_.x, p.y + location_.top - origin_.y};
}

void CElement::SetLocation(const QRect& r, bool redraw) {
  // Marks the old area before the move; the call at the end marks the new one.
  if (redraw) Invalidated();
  const int32_t oldW = location_.Width(), oldH = location_.Height();
  // Must be stored before ParentResized, which takes the new size from location_ and the old one
  // from its arguments.
  location_ = r;
  if (oldW != r.Width() || oldH != r.Height()) ParentResized(oldW, oldH);
  if (redraw) Invalidated();
}

void CElement::Translate(int32_t dx, int32_t dy, bool redraw) {
  SetLocation(QOffset(location_, dx, dy), redraw);
}

void CElement::SetOrigin(QPoint origin, bool redraw) {
  origin_ = origin;
  if (redraw) Invalidated();
}

void CElement::ParentResized(int32_t oldWidth, int32_t oldHeight) {
  const int32_t dw = location_.Width() - oldWidth, dh = location_.Height() - oldHeight;
  for (CElement* c : children_) {
    QRect r = c->location_;
    // Stretching takes precedence over following. When the parent grows from 200 to 250 wide, a
    // child spanning 10 to 50 becomes 10 to 100 if stretched, or 60 to 100 if it follows.
    if (c->locationMode_ & kLocStretchWidth)
      r.right += dw;
    else if (c->locationMode_ & kLocFollowRight)
      r = QOffset(r, dw, 0);
    if (c->locationMode_ & kLocStretchHeight)
      r.bottom += dh;
    else if (c->locationMode_ & kLocFollowBottom)
      r = QOffset(r, 0, dh);
    if (!(r == c->location_)) c->SetLocation(r, false);
  }
}

void CElement::SetPriority(int32_t priority, bool redraw) {
  priority_ = priority;
  if (redraw) Invalidated();
}

void CElement::Show(bool redraw) {
  shown_ = true;
  if (redraw) Invalidated();
}

void CElement::Hide(bool redraw) {
  if (redraw) Invalidated();
  shown_ = false;
}

bool CElement::Visible() const {
  for (const CElement* e = this; e; e = e->parent_)
    if (!e->shown_) return false;
  return true;
}

int32_t CElement::Notification(int32_t kind, void* data) {
  if (!canvas_) return kResultOK;
  const int32_t result = canvas_->Notification(this, kind, data);
  // The backend sees every element event (the test driver keeps a log of them).
  if (CConsole* console = canvas_->Console())
    console->Backend().ElementEvent(canvas_->Name(), Name(), kind, result);
  return result;
}

void CElement::Invalidated() {
  if (!canvas_) return;
  const QRect r = PhLocation();
  canvas_->Invalidate(&r);
}

std::vector<CElement*> CElement::SortedChildren() const {
  std::vector<CElement*> sorted = children_;
  // The sort is stable, so siblings of equal priority keep the order in which they were added.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const CElement* a, const CElement* b) { return a->priority_ < b->priority_; });
  return sorted;
}

CElement* CElement::HitTest(QPoint canvas, int32_t want) {
  if (!shown_ || !QContains(PhLocation(), canvas)) return nullptr;
  const std::vector<CElement*> sorted = SortedChildren();
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
    if (CElement* hit = (*it)->HitTest(canvas, want)) return hit;
  // Tested after the children, so an inactive element can still have a descendant hit.
  if (!active_) return nullptr;
  if (want == kWithButtonDown && !buttonDown_) return nullptr;
  if (want == kWithPointer && !pointer_) return nullptr;
  return this;
}

void CElement::DrawTree(CImage& dest, const QRect& clip) {
  if (!shown_) return;
  const QRect mine = PhLocation();
  const QRect area = QIntersect(mine, clip);
  if (QIsEmpty(area)) return;
  DrawSelf(dest, area);
  if (draw_) draw_(this, dest, area);
  // Passing the intersected area on clips descendants to every ancestor's rectangle.
  for (CElement* c : SortedChildren()) c->DrawTree(dest, area);
}

void CElement::DrawSelf(CImage&, const QRect&) {}

CElement* CElement::CreateFromRes(const CCanvasResources& res, const std::string& canvas,
                                  const std::string& name, CResourceEnv* env) {
  const CCanvasRes* c = res.Canvas(canvas);
  if (!c) return nullptr;
  int32_t top = -1;
  for (size_t i = 0; i < c->elements.size() && top < 0; ++i)
    if (c->elements[i].name == name) top = int32_t(i);
  if (top < 0) return nullptr;
  // The element and its descendants; parents always come before their children.
  std::vector<CElement*> built(c->elements.size(), nullptr);
  for (size_t i = size_t(top); i < c->elements.size(); ++i) {
    const CElementRes& e = c->elements[i];
    // Skips elements outside the wanted subtree. With top 3, element 5 with parent 1 is skipped,
    // and so is element 6 with parent 5, because slot 5 stayed null.
    if (int32_t(i) != top && (e.parent < top || !built[size_t(e.parent)])) continue;
    built[i] = BuildElement(e, res, env);
    if (int32_t(i) != top) built[size_t(e.parent)]->AddDescendent(built[i]);
  }
  return built[size_t(top)];
}
