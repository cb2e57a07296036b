// The palette's hover: the glow of buttons under the pointer, the cursors of the controls and the
// help line that every palette writes into the palette's two multiplex texts.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/CUIController.h"
#include "app/Cursors.h"
#include "docwindow/CDocumentView.h"
#include "palettes/CControlPalette.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/CIxText.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "quorl/QuorlTypes.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CTimeContext.h"

namespace {
// Location modes of the help line's texts.
constexpr uint32_t kTwoLineTop = 0x440, kTwoLineBottom = 0x400, kOneLine = 0x500;

// The rectangle is half open: a point on the left or top edge is inside, one on the right or
// bottom edge is not, so two controls that touch never both claim a pixel. The point must be in
// the same coordinates as PhLocation.
bool Inside(const CElement* element, QPoint canvasPoint) {
  const QRect r = element->PhLocation();
  return canvasPoint.x >= r.left && canvasPoint.x < r.right && canvasPoint.y >= r.top &&
         canvasPoint.y < r.bottom;
}

// A help line: two-digit size then the text; a line shorter than 3 characters is empty.
struct HelpLine {
  int32_t size = 0;
  std::string text;
};
// "12Render" gives size 12 and the text "Render". A null line or one like "12" gives size 0 and no
// text, which ShowHelpText takes as no line at all.
HelpLine ParseHelpLine(const char* line, bool small) {
  HelpLine out;
  if (!line) return out;
  const std::string s(line);
  if (s.size() < 3) return out;
  out.size = std::atoi(s.substr(0, 2).c_str());
  // A size above the limit becomes kLargestHelpSize, not the limit itself.
  if (out.size > CControlPalette::kHelpSizeLimit) out.size = CControlPalette::kLargestHelpSize;
  // The small-window size comes last, so it replaces the line's own size, even a 0 read from a
  // prefix that is not a number.
  if (small) out.size = CControlPalette::kSmallHelpSize;
  out.text = s.substr(2);
  return out;
}

// Size 0 leaves the element at the size it already has. An empty text is written as one space, the
// same blank that ShowHelpText uses to clear a line.
void SetTextSized(CTxElement* element, const HelpLine& line) {
  CFoStyle style = element->TxStyle();
  if (line.size > 0) style.size = line.size;
  element->SetTxStyle(style, false);
  element->SetTxLocalString(line.text.empty() ? std::string(" ") : line.text, false);
}

// Fitted around its text horizontally, keeping its top and bottom.
void FitWidth(CTxElement* element, const QRect& place) {
  // This measures the text and style the element holds now, so SetTextSized has to run before
  // FitWidth.
  const QRect bounds = element->TxStyle().Bounds(element->TxString());
  // In a place from 4 to 196, a text 88 wide gets a width of 92 and runs from 54 to 146. A text
  // too wide for the place is held to the full 192.
  const int32_t width = std::min(place.Width(), bounds.Width() + 4);
  const int32_t left = place.left + (place.Width() - width) / 2;
  element->SetLocation({left, place.top, left + width, place.bottom}, false);
}
}  // namespace

// When the named text list is not there, nothing is broadcast and the palette keeps the help it
// was showing.
int32_t ShowHoverHelp(CPaletteCanvas* canvas, const char* element, int32_t first, int32_t second) {
  if (!canvas || !element) return kResultNotFound;
  CIxText list(canvas->Environment(), element);
  if (!list.IsValid()) return kResultNotFound;
  // An index without a text becomes an empty string. An empty first line reaches ShowHelpText as
  // an empty name and blanks both lines, even if the second has text. Both strings live until the
  // broadcast has returned, as the message is built from their pointers.
  const std::string one = list.Text(first) ? list.Text(first) : "";
  const std::string two = list.Text(second) ? list.Text(second) : "";
  CElementMessage m(CElementMessage::kHelpLine, one.c_str(), two.c_str(), nullptr,
                    CElementMessage::kBroadcast);
  canvas->Function().Broadcast(m);
  return kResultOK;
}

// The message carries the top line in elementName and the bottom line in className. The lines are
// stacked upwards from the time display, so smpte_ must exist as well as the two texts.
int32_t CControlPalette::ShowHelpText(const CElementMessage& m) {
  if (!topText_ || !bottomText_ || !smpte_) return kResultHandled;
  CElement* container = bottomText_->Parent();
  if (!m.elementName || !m.elementName[0]) {
    topText_->SetTxLocalString(" ", false);
    bottomText_->SetTxLocalString(" ", false);
    if (container) container->Invalidated();
    return kResultHandled;
  }
  CConsole* console = Console();
  // Without a console the window counts as large and the lines keep their own sizes.
  const bool small = console && console->Height() < kSmallWindowHeight;
  const HelpLine top = ParseHelpLine(m.elementName, small);
  const HelpLine bottom = ParseHelpLine(m.className, small);
  // Every layout starts from the places the resource gives, so repeated helps never creep.
  const QRect smpte = smpte_->Location();
  // Only left and right of this rectangle are used: a margin of 4 on both sides of the container,
  // or of a width of 200 when there is none.
  const QRect width{4, 0, (container ? container->Location().Width() : 200) - 4, 0};
  SetTextSized(topText_, top);
  // The bottom line's size, not its text, chooses between the two layouts.
  if (bottom.size > 0) {
    bottomText_->Show(false);
    SetTextSized(bottomText_, bottom);
    topText_->SetLocationMode(kTwoLineTop);
    bottomText_->SetLocationMode(kTwoLineBottom);
    const int32_t bottomEdge = smpte.top - 4;
    const QRect b{width.left, bottomEdge - (bottom.size + 2), width.right, bottomEdge};
    FitWidth(bottomText_, b);
    const int32_t topEdge = b.top + 2;
    const int32_t topHeight = top.size + 3 + (bottom.text.size() && bottom.text[0] == ' ' ? 1 : 0);
    FitWidth(topText_, {width.left, topEdge - topHeight, width.right, topEdge});
  } else {
    // With a single line, the top text moves down into the room right above the time display: with
    // smpte.top 100 and size 12 it takes 81 to 96.
    bottomText_->Hide(false);
    topText_->SetLocationMode(kOneLine);
    const int32_t bottomEdge = smpte.top - 4;
    const int32_t height = top.size + 3;
    FitWidth(topText_, {width.left, bottomEdge - height, width.right, bottomEdge});
  }
  if (container) container->Invalidated();
  return kResultHandled;
}

void CControlPalette::SetTimeDisplayText(const char* text, bool redraw) {
  if (!smpte_) return;
  CDocumentView* doc = Document();
  // With no document the text is laid out as time code, that is, centred.
  const bool timeCode = !doc || doc->Model().Clock().displayMode == CTimeContext::kShowTimeCode;
  CFoStyle style = smpte_->TxStyle();
  style.align = timeCode ? CFoStyle::kCentre : CFoStyle::kLeft;
  smpte_->SetTxStyle(style, false);
  smpte_->SetTxLocalString(text ? text : "", false);
  smpte_->Invalidated();
  if (redraw) UpdateIfVisible();
}

// The element's name is also the name of its text list, whose entries 0 and 1 are the two lines. A
// null element broadcasts a null name, which ShowHelpText reads as a request to clear.
int32_t CControlPalette::ShowHoverLines(const CElement* element) {
  if (element) return ShowHoverHelp(this, element->Name().c_str(), 0, 1);
  CElementMessage clear(CElementMessage::kHelpLine, nullptr, nullptr, nullptr, CElementMessage::kBroadcast);
  return Function().Broadcast(clear);
}

void CControlPalette::EnterButtonGlow(CElement* element) {
  EnterGlow(element);
  // Value 0 starts at 0 so that RegionHover sees a change as soon as the pointer is in a numbered
  // region.
  element->SetValue(0, 0);
  SetCursorKind(ElementCursor(element), false);
}

int32_t CControlPalette::GlowHover(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CControlPalette* self = Of(element);
  if (!self || !element->IsActive()) return 0;
  if (!Inside(element, where)) return 0;
  if (self->hovered_ != element) {
    self->EnterButtonGlow(element);
  } else if (self->PulseDue()) {
    // While the pointer rests on the same element, the glow advances only when a pulse is due,
    // however often this is called.
    self->Glow(element);
  }
  return kResultHandled;
}

// Unlike GlowHover, this does not ask whether the element is active, so an inactive control still
// gets its cursor.
int32_t CControlPalette::CursorHover(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CControlPalette* self = Of(element);
  if (!self || !Inside(element, where)) return 0;
  if (self->hovered_ != element) {
    self->ForgetHover();
    self->hovered_ = element;
    SetCursorKind(ElementCursor(element), false);
  }
  return kResultHandled;
}

int32_t CControlPalette::RegionHover(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CControlPalette* self = Of(element);
  if (!self || !element->IsActive() || !Inside(element, where)) return 0;
  const int32_t region = self->RegionAt(element, where);
  // Indexed by region. Entry 0 is not read, because region 0 keeps the cursor that EnterButtonGlow
  // set; a new region needs an entry here and a higher limit below.
  static constexpr int32_t kRegionCursor[5] = {0, 114, 123, 124, 111};
  // Regions from 5 up count as outside the control: no glow starts, and CameraControlDrag refuses
  // a press there too.
  if (region >= 5) {
    SetCursorKind(kCursorArrow, false);
    return 0;
  }
  if (self->hovered_ != element) self->EnterButtonGlow(element);
  if (region > 0) SetCursorKind(kRegionCursor[region], false);
  // Value 0 remembers the region, so the picture is reset only when the region changes. PulseHover
  // watches the same value to send the help again.
  if (int32_t(element->Value(0)) != region) {
    element->SetValue(0, region);
    if (auto* im = dynamic_cast<CImElement*>(element)) im->SetIndex(0);
  }
  return kResultHandled;
}

void CControlPalette::PulseHover() {
  CConsole* console = Console();
  if (!console) return;
  const QPoint pointer = console->PointerLoc();
  if (PointerOver(*this, pointer)) {
    // The space bar wins over the controls: the pulse ends before the hit test, and the help line
    // stays as it was.
    if (console->IsKeyDown(kVkSpace)) {
      ForgetHover();
      SetCursorKind(kCursorSpaceDrag, false);
      return;
    }
    const QPoint local = QuorlDesktopToLocal(pointer);
    CElement* hit = Root() ? Root()->HitTest(local, CElement::kWithPointer) : nullptr;
    if (!hit || hit != hovered_) {
      // This must look at the old element before ForgetHover lets it go.
      if (hovered_ && hovered_->Value(1) != 0) SetCursorKind(kCursorArrow, false);
      ForgetHover();
    }
    if (hit) {
      RunPointerProc(hit, pointer, local);
    } else {
      SetCursorKind(kCursorArrow, false);
    }
    // The pointer's events may have changed the hover since the last pulse: the help follows.
    const int32_t value = hovered_ ? int32_t(hovered_->Value(0)) : 0;
    // Compared before HelpChanged and the help calls run, against the element the help was last
    // shown for.
    const bool moved = hovered_ != helpFor_;
    if (HelpChanged() || (hovered_ && value != helpValue_)) {
      ShowHoverLines(hovered_);
      helpValue_ = value;
    }
    // A pressed render button stays lit while the pointer rests on it.
    if (moved && renderButtonsPressed_) ClearRenderButtonHighlight();
  } else if (hovered_ || helpFor_) {
    // Value 0 of a lit button is its hover zone, gone with the pointer; the memory dots and the
    // toggles keep their state there, which their next press reads.
    if (hovered_ && !KeepsStateInValue(hovered_)) hovered_->SetValue(0, 0);
    ForgetHover();
    SetCursorKind(kCursorArrow, false);
    ShowHoverLines(nullptr);
    ForgetHelp();
  }
}

// A control whose value 0 holds a state must be listed here, or PulseHover sets that state to 0
// when the pointer leaves the palette.
bool CControlPalette::KeepsStateInValue(const CElement* element) const {
  if (element == texturesButton_ || element == previewModeButton_) return true;
  return std::find(dots_.begin(), dots_.end(), element) != dots_.end();
}
