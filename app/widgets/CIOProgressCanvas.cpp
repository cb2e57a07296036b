/*
 * Shows an operation's description, status and percentage, and turns a press on cancel into a
 * hidden window. The constructor takes the slider picture, and SetupFromResource later binds the
 * elements that the setters write to; until then the setters do nothing. SetPercent stores the
 * value in the bar element, from which DrawBar reads it back when the bar is painted. ShowChanges
 * puts the changes on screen.
 */
#include "app/widgets/CIOProgressCanvas.h"

#include <algorithm>
#include <cmath>

#include "app/CUICommandFunction.h"
#include "quorl/CAppl.h"
#include "quorl/CCanvasResources.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlTypes.h"

CIOProgressCanvas::CIOProgressCanvas(CUICommandFunction& function, CResourceEnv* env)
    : CPaletteCanvas(function, env, kCanvasName) {
  CCanvasResources res;
  // Each early return leaves valid_ false, which makes CIOProgress::Create discard the window.
  if (!env || !env->IsValid() || res.ReadFrom(*env) != kResultOK) return;
  const CIxImage* set = res.PictureSet(kSliderPicture);
  const CImage* picture = set ? set->Image(0) : nullptr;
  valid_ = picture && picture->IsValid() && slider_.CopyIVs(*picture) == kResultOK;
}

int32_t CIOProgressCanvas::SetupFromResource(CResourceEnv* env) {
  if (!env) return kResultNotValid;
  // The layout is loaded and centred only while there is no root element; the binding below runs
  // on every call. A window 400 wide on a console 1000 wide lands at x = 300.
  if (!Root()) {
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
    if (CConsole* c = Console()) {  // in the middle of the console
      const QRect r = Location();
      MoveTo((c->Width() - r.Width()) / 2, (c->Height() - r.Height()) / 2);
    }
  }
  CElement* found[4] = {};
  const char* const names[4] = {"ioprogress description", "ioprogress status string", "ioprogress status bar",
                                "ioprogress cancel"};
  // The order of the names fixes which slot of `found` each element fills, so both must change
  // together.
  for (int i = 0; i < 4; ++i)
    if (int32_t err = FindByName(names[i], &found[i])) return err;
  description_ = dynamic_cast<CTxElement*>(found[0]);
  status_ = dynamic_cast<CTxElement*>(found[1]);
  bar_ = found[2];
  cancel_ = dynamic_cast<CImElement*>(found[3]);
  // A text or image element of the wrong type casts to null and fails the setup. The bar needs no
  // cast, as it is used as a plain element.
  if (!description_ || !status_ || !cancel_) return kResultNotValid;
  bar_->SetDrawProc(&CIOProgressCanvas::DrawBar);
  cancel_->SetImOpacity(0, false);  // the pressed look shows only while held
  status_->SetTxLogicalOrigin(-1, false);
  status_->SetTxString(" ");
  return kResultOK;
}

void CIOProgressCanvas::SetDescription(const std::string& text) {
  if (description_) description_->SetTxString(text);
}

void CIOProgressCanvas::SetStatus(const std::string& text) {
  if (!status_) return;
  status_->SetTxLogicalOrigin(-1, false);  // centred
  status_->SetTxString(text);
}

void CIOProgressCanvas::SetPercent(int32_t percent) {
  if (!bar_) return;
  bar_->SetValue(0, percent);
  bar_->Invalidated();
}

int32_t CIOProgressCanvas::Percent() const { return bar_ ? int32_t(bar_->Value(0)) : 0; }
std::string CIOProgressCanvas::Description() const { return description_ ? description_->TxString() : ""; }
std::string CIOProgressCanvas::Status() const { return status_ ? status_->TxString() : ""; }

void CIOProgressCanvas::ShowChanges() { UpdateIfVisible(); }

int32_t CIOProgressCanvas::DrawBar(CElement* bar, CImage& dest, const QRect& area) {
  // A draw procedure is static, so the canvas and its slider are reached through the bar.
  auto* canvas = dynamic_cast<CIOProgressCanvas*>(bar->Canvas());
  if (!canvas || !canvas->valid_) return 0;
  const CImage& slider = canvas->slider_;
  const double p = std::clamp(bar->Value(0), 0.0, 100.0);
  // A slider 150 wide at 33 percent gives 49.5, cut to 49 columns. The clamp keeps the width
  // within the picture whatever value the bar holds.
  const int32_t w = int32_t(std::trunc(slider.Width() * p * 0.01));
  if (w <= 0) return 0;
  // The slider's left part, as wide as the percentage, at the bar's top-left, inside the redraw.
  const QRect at = bar->PhLocation();
  const QRect target =
      QIntersect(QIntersect(QRect{at.left, at.top, at.left + w, at.top + slider.Height()}, at), area);
  if (QIsEmpty(target)) return 0;
  // The source is the target shifted by the bar's corner, so a partial redraw copies the matching
  // part of the slider. With the bar at x = 20 and a target starting at x = 50, copying starts at
  // column 30.
  dest.Blit(slider,
            {target.left - at.left, target.top - at.top, target.right - at.left, target.bottom - at.top},
            target.left, target.top);
  return 0;
}

int32_t CIOProgressCanvas::HandleButtonDown(const CEvent& event) {
  // The event carries desktop coordinates, while the button's location is compared in local ones.
  const QPoint p = QuorlDesktopToLocal(event.where);
  if (!cancel_ || Level() != Function().ModalLevel() || !QContains(cancel_->PhLocation(), p))
    return CPaletteCanvas::HandleButtonDown(event);
  cancel_->SetImOpacity(1);
  ShowChanges();
  CAppl* appl = CAppl::Appl();
  // Holds the caller until the button is released; without an application object the wait is
  // skipped.
  while (appl && appl->ButtonStillDown()) {}
  cancel_->SetImOpacity(0);
  // Hiding is the cancel signal itself: CIOProgress::Pump sees the window gone after its dispatch
  // and answers cancelled.
  Hide();
  return kResultHandled;
}

int32_t CIOProgressCanvas::HandleElementMessage(CElementMessage& message) {
  if (!message.NameIs(kCanvasName)) return CPaletteCanvas::HandleElementMessage(message);
  BringUpModal(false);
  return kResultHandled;
}
