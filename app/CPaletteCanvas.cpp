/*
 * Ties a canvas to the command bus, lets input through only at the current modal level and paints
 * drop shadows into the composed screen. Bus messages enter through CanvasMessageProc and element
 * messages through Notification; both end in HandleElementMessage, which passes them to Custom if
 * the root options allow it. Presses, keys and heartbeats are checked against level_, which has to
 * equal the bus's modal level. The first Show of a shadowed canvas widens it by the shadow margins
 * and builds the masks that ComposeOnto darkens with, so the elements and shadow pictures have to
 * be in place by then.
 */
#include "app/CPaletteCanvas.h"

#include "app/ButtonBehaviours.h"
#include "app/CPaletteShadows.h"
#include "app/Cursors.h"
#include "app/CUICommandFunction.h"
#include "quorl/CAppl.h"
#include "quorl/CCanvasResources.h"
#include "quorl/CConsole.h"
#include "quorl/CResourceEnv.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlTypes.h"

CPaletteCanvas::CPaletteCanvas(CUICommandFunction& function, CResourceEnv* env, const std::string& name)
    : CHoCanvas(name), function_(function), env_(env) {
  // A canvas made while a dialog is up starts at that dialog's level.
  level_ = function.ModalLevel();
  joined_ = AddCommandMember(function_, this, &CPaletteCanvas::CanvasMessageProc);
}

CPaletteCanvas::~CPaletteCanvas() {
  if (joined_) RemoveCommandMember(function_, this);
}

// The bus hands back the pointer given at joining, and every entry block sent here has to be a
// CElementMessage, since the cast checks nothing.
int32_t CPaletteCanvas::CanvasMessageProc(void* canvas, CCFEntryParms* parms) {
  return static_cast<CPaletteCanvas*>(canvas)->HandleElementMessage(*static_cast<CElementMessage*>(parms));
}

int32_t CPaletteCanvas::EnsureSetUp() {
  if (setUp_) return kResultOK;
  // Set before the set-up runs, so a nested call from within SetupFromResource returns at once
  // instead of building the elements twice.
  setUp_ = true;
  CAppl* appl = CAppl::Appl();
  const bool wasBusy = appl && appl->PointerBusy();
  // The busy pointer is set and taken back only if it was not busy already; a caller's own busy
  // state outlasts the set-up.
  if (appl && !wasBusy) appl->SetPointerBusy();
  const int32_t result = SetupFromResource(env_);
  if (result != kResultOK) setUp_ = false;  // the next use tries again
  if (appl && !wasBusy) appl->SetPointerReady();
  return result;
}

void CPaletteCanvas::BringUpModal(bool erase) {
  function_.RaiseModalLevel();
  // Read after the raise, so this canvas matches the bus while those still holding the former
  // level refuse presses and keys.
  level_ = function_.ModalLevel();
  Show();
  ToFront();
  if (erase) Erase();
  UpdateIfVisible();
  DropTypeAhead();
  if (CAppl* appl = CAppl::Appl()) appl->SetPointerReady();
  SetCursorNamed(nullptr, true);
}

void CPaletteCanvas::EndModal() {
  function_.LowerModalLevel();
  Hide();
}

void CPaletteCanvas::ShowAtLevel(int32_t level) {
  // The level has to be the one the bus is at; with any other, the canvas shows but beeps at
  // presses and ignores keys.
  level_ = level;
  Show();
  ToFront();
  UpdateIfVisible();
  DropTypeAhead();
}

void CPaletteCanvas::DropTypeAhead() {
  CConsole* console = Console();
  if (!dropsTypeAhead_ || !Visible() || !console) return;
  // Now that the prompt is on screen, whatever the window system still holds was typed before it.
  console->Poll();
  CEvent key;
  // Takes key events one by one until none is left; clicks and other events stay in the queue.
  while (console->TakeEventIf([](const CEvent& e) { return (CEvent::Mask(e.kind) & CEvent::kKeyMask) != 0; },
                              key)) {}
}

int32_t CPaletteCanvas::HandleElementMessage(CElementMessage& message) {
  if (Visible() && (rootOptions_ & kAcceptsCustom)) return Custom(message, message.point1);
  return 0;
}

int32_t CPaletteCanvas::Custom(CElementMessage&, QPoint) { return 0; }

// Tells whether a beat passes this canvas by: on a non-zero second word, at another modal level or
// without kTakesHeartbeat. A hidden canvas with options 0x2 ignores it, while one with 0x6 still
// beats.
bool CPaletteCanvas::IgnoresHeartbeat(const CCFEntryParms* parms) const {
  if (parms && parms->words[1] != 0) return true;
  if (level_ != function_.ModalLevel()) return true;
  if (!(rootOptions_ & kTakesHeartbeat)) return true;
  const bool rootShown = Root() && Root()->IsShown();
  if (Visible() && rootShown) return false;
  return !(rootOptions_ & kAlwaysBeat);
}

bool CPaletteCanvas::IsActive() const {
  // The active window is the front-most canvas that takes keys.
  return Console() && Console()->KeyCanvas() == this;
}

void CPaletteCanvas::UpdateIfVisible() {
  if (Visible() && Console()) Console()->Update();
}

bool CPaletteCanvas::WantsDrag() const {
  CAppl* appl = CAppl::Appl();
  return draggable_ && appl && appl->IsKeyDown(kVkSpace);
}

int32_t CPaletteCanvas::DragWindow(const CEvent& event) {
  CAppl* appl = CAppl::Appl();
  QPoint last = event.where;
  while (appl && appl->ButtonStillDown()) {
    const QPoint now = appl->PointerLoc();
    if (now.x != last.x || now.y != last.y) {
      // Moves by the step since the last poll: from (100, 50) to (103, 48) the canvas goes 3 right
      // and 2 up. Updating `last` afterwards keeps a step from counting twice.
      MoveTo(Location().left + now.x - last.x, Location().top + now.y - last.y);
      if (Console()) Console()->Update();
      last = now;
    }
  }
  moved_ = true;
  if (appl) appl->FlushQueue();
  return kResultHandled;
}

int32_t CPaletteCanvas::HandleButtonDown(const CEvent& event) {
  if (level_ != function_.ModalLevel()) {
    QuorlBeep_();
    return kResultHandled;
  }
  if (!IsActive()) ToFront();
  if (WantsDrag()) {
    CAppl* appl = CAppl::Appl();
    if (!(appl && appl->OptionDown())) return DragWindow(event);
    // Space with Option held resets the palettes instead of dragging, and the press then still
    // goes on to the elements.
    CElementMessage reset(CElementMessage::kUsed, "reset palettes", nullptr, nullptr,
                          CElementMessage::kBroadcast);
    if (Root()) Root()->Notification(reset.kind, &reset);
  }
  return CHoCanvas::HandleButtonDown(event);
}

int32_t CPaletteCanvas::HandleKeyDown(const CEvent& event) {
  if (!Visible() || level_ != function_.ModalLevel()) return 0;
  if (dropsTypeAhead_ && IsPlainCharacter(event)) {
    QuorlBeep_();
    return kResultHandled;
  }
  return CHoCanvas::HandleKeyDown(event);
}

bool CPaletteCanvas::UnclaimedEscape(const CEvent& event) const {
  return Visible() && level_ == function_.ModalLevel() && IsEscape(event);
}

int32_t CPaletteCanvas::Notification(CElement* element, int32_t kind, void* data) {
  // Our element procedures pass a message; a bare event of an element becomes one.
  CElementMessage own(kind, element, 0);
  CElementMessage& message = data ? *static_cast<CElementMessage*>(data) : own;
  // A broadcast goes to the bus alone; this canvas's handler is not called from here as well.
  if (message.IsBroadcast()) return function_.Broadcast(message);
  return HandleElementMessage(message);
}

const CImage* CPaletteCanvas::ShadowImage(int32_t which) const {
  return shadows_ ? shadows_->Image(which) : nullptr;
}

void CPaletteCanvas::MakeShadowStrips() {
  const CImage* right = ShadowImage(CPaletteShadows::kRightShadow);
  const CImage* bottom = ShadowImage(CPaletteShadows::kBottomShadow);
  // Without both pictures the margins stay 0, and ComposeOnto then treats the canvas as
  // unshadowed.
  if (!right || !bottom || !Root()) return;
  rightWidth_ = right->Width();
  bottomHeight_ = bottom->Height();
  // With margins of 8 and 6, a 200 by 100 canvas becomes 208 by 106. Show's grown_ flag lets this
  // happen once, or the margins would add up.
  Resize(Location().Width() + rightWidth_, Location().Height() + bottomHeight_);
}

QRect CPaletteCanvas::RightStrip() const {
  const QRect r = Location();
  // Stops above the bottom strip, which spans the full width, so the shared corner is darkened
  // once.
  return {r.right - rightWidth_, r.top, r.right, r.bottom - bottomHeight_};
}

QRect CPaletteCanvas::BottomStrip() const {
  const QRect r = Location();
  return {r.left, r.bottom - bottomHeight_, r.right, r.bottom};
}

void CPaletteCanvas::MakeShadowMasks() {
  const CImage* top = ShadowImage(CPaletteShadows::kTopShadow);
  const CImage* left = ShadowImage(CPaletteShadows::kLeftShadow);
  const CImage* corner = ShadowImage(CPaletteShadows::kCornerShadow);
  const CImage* right = ShadowImage(CPaletteShadows::kRightShadow);
  const CImage* bottom = ShadowImage(CPaletteShadows::kBottomShadow);
  // The shadow pictures blended over white give how much of what lies beneath each pixel keeps.
  auto make = [](const QRect& r) -> std::unique_ptr<CImage> {
    if (r.Width() <= 0 || r.Height() <= 0) return nullptr;
    auto mask = std::make_unique<CImage>(r.Width(), r.Height());
    if (!mask->IsValid()) return nullptr;
    mask->SetIVs(0xFFFFFFFFu);
    return mask;
  };
  rightMask_ = make(RightStrip());
  bottomMask_ = make(BottomStrip());
  if (CImage* mask = rightMask_.get()) {
    const int32_t band = top ? top->Height() : 0;
    if (right) {
      CImage s = *right;
      // The side picture is stretched to the height left under the top cap; a strip no taller than
      // the cap gets the cap only.
      if (mask->Height() - band > 0 && s.Resample(s.Width(), mask->Height() - band) == 0) {
        mask->SetOrigin({0, -band});  // the source lands at (0, band)
        mask->BlendIVs(s);
      }
    }
    if (top) {
      mask->SetOrigin({0, 0});
      mask->BlendIVs(*top);
    }
    mask->SetOrigin({0, 0});
  }
  if (CImage* mask = bottomMask_.get()) {
    const int32_t leftW = left ? left->Width() : 0;
    if (bottom) {
      CImage s = *bottom;
      // For a mask 208 wide, a left cap of 10 and a right margin of 8, the middle piece is
      // stretched to 190 and lands at x = 10.
      const int32_t w = mask->Width() - leftW - rightWidth_;
      if (w > 0 && s.Resample(w, s.Height()) == 0) {
        mask->SetOrigin({-leftW, 0});
        mask->BlendIVs(s);
      }
    }
    if (left) {
      mask->SetOrigin({0, 0});
      mask->BlendIVs(*left);
    }
    if (corner) {
      // A corner 8 wide in a mask 208 wide gives an origin of -200, which puts it flush with the
      // right end.
      mask->SetOrigin({corner->Width() - mask->Width(), 0});
      mask->BlendIVs(*corner);
    }
    mask->SetOrigin({0, 0});
  }
}

void CPaletteCanvas::ComposeOnto(CImage& screen, const QRect& desktop) {
  if (!grown_ || rightWidth_ <= 0) {
    CHoCanvas::ComposeOnto(screen, desktop);
    return;
  }
  const QRect right = RightStrip(), bottom = BottomStrip();
  // A canvas resized since its masks were built no longer matches them, so they are made anew
  // before use.
  if (!rightMask_ || rightMask_->Width() != right.Width() || rightMask_->Height() != right.Height() ||
      !bottomMask_ || bottomMask_->Width() != bottom.Width() || bottomMask_->Height() != bottom.Height())
    MakeShadowMasks();
  // The canvas's own picture is composed over the body only; drawn over the strips, it would cover
  // what they are meant to show darkened.
  const QRect body{Location().left, Location().top, right.left, bottom.top};
  if (const QRect part = QIntersect(desktop, body); !QIsEmpty(part)) CHoCanvas::ComposeOnto(screen, part);
  // What lies beneath is already in the picture: the strips only darken it.
  auto darken = [&screen, &desktop](const QRect& strip, const CImage* mask) {
    const QRect part = QIntersect(QIntersect(desktop, strip), screen.Bounds());
    if (!mask || QIsEmpty(part)) return;
    for (int32_t y = part.top; y < part.bottom; ++y)
      for (int32_t x = part.left; x < part.right; ++x) {
        // The mask is grey, so its lowest byte serves for all three channels: with keep 128, a
        // channel of 200 becomes 200 * 128 / 255 = 100. The alpha byte stays.
        const uint32_t keep = mask->Pixel(x - strip.left, y - strip.top) & 0xFF;
        const uint32_t p = screen.Pixel(x, y);
        const uint32_t r = ((p >> 16) & 0xFF) * keep / 255, g = ((p >> 8) & 0xFF) * keep / 255,
                       b = (p & 0xFF) * keep / 255;
        screen.SetPixel(x, y, (p & 0xFF000000u) | (r << 16) | (g << 8) | b);
      }
  };
  darken(right, rightMask_.get());
  darken(bottom, bottomMask_.get());
}

void CPaletteCanvas::Show() {
  if (hasShadows_ && !Visible()) {
    if (!grown_) {
      grown_ = true;
      MakeShadowStrips();
      MakeShadowMasks();
    }
    // Comes after the growing, so the copy includes the margins, and before the base Show, while
    // the canvas is not yet on screen.
    SaveScreenBehind(0, 0);
    if (Root()) Root()->Invalidated();
  }
  CHoCanvas::Show();
}

void CPaletteCanvas::Hide() {
  // Hiding recomposes the console, so the saved copy is only dropped.
  if (hasShadows_ && Visible()) RestoreScreenBehind();
  CHoCanvas::Hide();
}

void CPaletteCanvas::SaveScreenBehind(int32_t extraWidth, int32_t extraHeight) {
  // A copy already held is kept until RestoreScreenBehind; a failed one leaves none, which
  // HasSavedScreen tells.
  if (savedScreen_) return;
  auto copy = std::make_unique<CImage>(Location().Width() + extraWidth, Location().Height() + extraHeight);
  if (!copy->IsValid() || CopyScreenToImage(*copy, {Location().left, Location().top}) != 0) return;
  savedScreen_ = std::move(copy);
}

int32_t CPaletteCanvas::CopyCanvasToImage(CImage& image, QPoint origin) {
  if (!image.IsValid()) return kResultNotHandled;
  // The image's size sets the area: 64 by 48 at origin (10, 20) reads from (10, 20) to (74, 68).
  image.Blit(Destination(), {origin.x, origin.y, origin.x + image.Width(), origin.y + image.Height()}, 0, 0);
  return kResultOK;
}

int32_t CopyScreenToImage(CImage& image, QPoint origin) {
  CConsole* console = CConsole::Console();
  if (!console || !image.IsValid()) return kResultNotHandled;
  image.Blit(console->Image(), {origin.x, origin.y, origin.x + image.Width(), origin.y + image.Height()}, 0,
             0);
  return kResultOK;
}

void CPaletteCanvas::BindEveryElement(CElEventProc press, CElEventProc hover) {
  for (int32_t i = Elements().Count() - 1; i >= 0; --i) {
    CElement* e = nullptr;
    if (Elements().Element(i, &e) != kResultOK || !e || e == Root()) continue;
    e->SetButtonDownProc(press);
    e->SetPointerProc(hover);
  }
}

void CPaletteCanvas::RunPointerProc(CElement* element, QPoint desktop, QPoint local) {
  if (!element || !element->PointerProc()) return;
  CEvent e;
  e.kind = CEvent::kPointerMove;
  e.where = desktop;
  // The procedure may write another element here, but the answer is not used.
  CElement* out = element;
  const int32_t result = element->PointerProc()(element, &out, local, e);
  if (result != 0 && result != kResultHandled)
    if (CAppl* appl = CAppl::Appl()) appl->Tell(result);
}
