/*
 * Runs the colour dialog: set-up binds its elements, Open loads a start colour, and messages from
 * the fields, bars and colour box then change the working colour until "ok" or "cancel" ends the
 * modal state. The colour is held twice, as red, green and blue and as three values in the current
 * model. An edit in a field or bar goes from the values to the colour, while a sampled colour or a
 * change of model goes the other way through SetModel. Whichever side changes, the other has to be
 * brought up to date, because the answer is built from red, green and blue.
 */
#include "palettes/CColorPicker.h"

#include <string>

#include "app/ButtonBehaviours.h"
#include "app/ElementBinding.h"
#include "app/TextEditFocus.h"
#include "palettes/ColorSwatch.h"
#include "quorl/CCanvasResources.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/CResourceEnv.h"
#include "quorl/QuorlResults.h"

namespace {
// Returns a reference so that the constructor and destructor can change the pointer that Current()
// reads.
CColorPicker*& PickerSlot() {
  static CColorPicker* picker = nullptr;
  return picker;
}

// A button's position here is its model number, so the order must match the model constants.
constexpr const char* kPickerModelButtons[kModelCount] = {"rgb button", "hsv button", "hls button",
                                                          "cmy button"};
}  // namespace

CColorPicker::CColorPicker(CUICommandFunction& function, CResourceEnv* env)
    : CPaletteCanvas(function, env, kCanvasName) {
  SetHasShadows(true);
  MakeMarker();
  PickerSlot() = this;
}

CColorPicker::~CColorPicker() {
  // Living text elements are detached before the fields are deleted, so that none keeps a pointer
  // to a deleted field. An element that has already gone is skipped.
  for (CElement* text : texts_)
    if (CElement::IsValid(text)) AttachEditField(text, nullptr);
  fields_.DeleteAll();
  sampler_.reset();
  // A picker made later may have taken the slot, and it must stay registered.
  if (PickerSlot() == this) PickerSlot() = nullptr;
}

CColorPicker* CColorPicker::Current() { return PickerSlot(); }

CColorPicker* CColorPicker::Of(const CElement* element) {
  return element ? dynamic_cast<CColorPicker*>(element->Canvas()) : nullptr;
}

int32_t CColorPicker::SetupFromResource(CResourceEnv* env) {
  if (!env) return kResultNotValid;
  // A repeated call keeps the loaded elements and the dialog's place, and goes on to the bindings
  // below.
  if (!Root()) {
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
    if (CConsole* c = Console()) {  // in the middle of the console, where a dialog is looked for
      const QRect r = Location();
      MoveTo((c->Width() - r.Width()) / 2, (c->Height() - r.Height()) / 2);
    }
  }
  if (int32_t err = BindElement(this, "ok", PressButtonDown, nullptr, PressOnReturnKey)) return err;
  if (int32_t err = BindElement(this, "cancel", PressButtonDown, nullptr, PressOnEscapeKey)) return err;
  if (int32_t err = MakeSampler(*env)) return err;
  CElement* found = nullptr;
  if (int32_t err = FindAndBindElement(this, "bar info", &found, nullptr, nullptr, nullptr)) return err;
  info_ = dynamic_cast<CImElement*>(found);
  if (!info_) return kResultNotValid;
  // A model's info picture is this starting index plus the model number.
  infoBase_ = info_->Index();
  if (int32_t err = FindAndBindElement(this, "color box", &found, ColorSwatchPress, nullptr, nullptr))
    return err;
  box_ = dynamic_cast<CImElement*>(found);
  if (!box_) return kResultNotValid;
  const QRect boxRect = box_->PhLocation();
  // The box gets an opaque picture of its own size here because PaintBox and ApplyValues do
  // nothing without one.
  CImage white;
  if (white.Create(boxRect.Width(), boxRect.Height()) != kResultOK) return kResultOutOfMemory;
  white.SetIVs(0xFFFFFFFF);
  box_->SetImage(white, false);
  for (const char* name : kPickerModelButtons)
    if (int32_t err = BindElement(this, name, PressButtonDown, nullptr, nullptr)) return err;
  if (int32_t err = SetUpFields()) return err;
  RecomputeBars();
  return kResultOK;
}

int32_t CColorPicker::MakeSampler(CResourceEnv& env) {
  // The sampler is built once. It moves into the member only after it proves valid, so a failure
  // leaves the member null and a later set-up tries again.
  if (sampler_) return kResultOK;
  CCanvasResources res;
  if (res.ReadFrom(env) != kResultOK) return kResultOutOfMemory;
  const CIxImage* set = res.PictureSet(kSamplerPicture);
  const CImage* picture = set ? set->Image(0) : nullptr;
  if (!picture || !picture->IsValid()) return kResultOutOfMemory;
  const QRect size{0, 0, picture->Width(), picture->Height()};
  auto sampler = std::make_unique<CHoCanvas>(kSamplerPicture, size, Console());
  auto* root = new CImElement(kSamplerPicture, size);
  root->SetPictures(*set, false);
  sampler->Elements().SetRoot(root);
  root->SetCanvas(sampler.get());
  if (!sampler->IsValid()) return kResultOutOfMemory;
  sampler_ = std::move(sampler);
  return kResultOK;
}

// Gives the number at the end of an element's name: "bar text 2" with the stem "bar text " gives
// 2. Null, or a name outside the three bars, gives -1.
int32_t CColorPicker::IndexOf(const CElement* element, const char* stem) const {
  if (!element) return -1;
  for (int32_t i = 0; i < kBars; ++i)
    if (element->Name() == std::string(stem) + std::to_string(i)) return i;
  return -1;
}

void CColorPicker::Open(uint32_t color, CElement* answering, QPoint words) {
  color &= 0xFFFFFF;
  startColor_ = color;
  answering_ = answering;
  words_ = words;
  red_ = int32_t(color >> 16 & 0xFF), green_ = int32_t(color >> 8 & 0xFF), blue_ = int32_t(color & 0xFF);
  // Both parts start in the same colour, but the call also marks the right part as the area that
  // later colours fill. A box 40 wide keeps its left 20 columns.
  if (box_ && box_->Image()) PaintBox(box_->Image()->Width() / 2, color, color);
  // Has to follow the assignment of red, green and blue, from which it works out the values.
  SetModel(model_, true);
  CElement* first = texts_[0];
  if (CEditField* field = ElementEditField(first)) {
    // Other fields lose the focus first; then the whole text is selected, so that typing replaces
    // the number.
    DefocusTextEdits(first->Parent());
    field->Focus(true);
    field->SetSelection(0, CEditField::kSelectAll);
  }
  remembered_ = first;
}

void CColorPicker::PaintBox(int32_t left, uint32_t keep, uint32_t color) {
  if (!box_ || !box_->Image()) return;
  CImage picture(*box_->Image());
  const QRect kept{0, 0, left, picture.Height()};
  // An earlier call left the picture's active area on the right part, so it is widened before the
  // left part is painted.
  picture.SetActiveArea(picture.Bounds());
  picture.SetIVs(0xFF000000 | keep, &kept);
  picture.SetActiveArea({left, 0, picture.Width(), picture.Height()});
  picture.SetIVs(0xFF000000 | color);
  box_->SetImage(picture, true);
}

void CColorPicker::TakeSampledColor(uint32_t color) {
  color &= 0xFFFFFF;
  if (box_ && box_->Image()) {
    const int32_t width = box_->Image()->Width();
    // A box 40 wide keeps 40 - 39 / 2 = 21 columns of the start colour and shows the sample in the
    // other 19.
    PaintBox(width - (width - 1) / 2, startColor_, color);
  }
  red_ = int32_t(color >> 16 & 0xFF), green_ = int32_t(color >> 8 & 0xFF), blue_ = int32_t(color & 0xFF);
  SetModel(model_, true);
}

void CColorPicker::SendAnswer() {
  // The requester may have gone while the picker was up.
  if (!CElement::IsValid(answering_)) return;
  CElementMessage answer(CElementMessage::kDragEnd, answering_, words_, {}, 0);
  answer.SetAnswerFlag(kAccepted);
  answer.data[0] = intptr_t(Color());
  answering_->Notification(answer.kind, &answer);
}

int32_t CColorPicker::HandleElementMessage(CElementMessage& m) {
  const bool own = m.GroupIs(kCanvasName);
  // A message with the picker's name from outside its own group is a request to show the dialog.
  if (m.kind == CElementMessage::kUsed && m.NameIs(kCanvasName) && !own) {
    BringUpModal(false);
    return kResultHandled;
  }
  if (!own) return CPaletteCanvas::HandleElementMessage(m);
  if (m.kind == CElementMessage::kUsed) {
    for (int32_t model = 0; model < kModelCount; ++model)
      if (m.NameIs(kPickerModelButtons[model])) {
        // Must be set before the refresh, since the bars are drawn for the member and not for the
        // argument.
        model_ = model;
        SetModel(model_, true);
        if (info_) info_->SetIndex(infoBase_ + model_);
        return kResultHandled;
      }
    if (const char* cls = m.className; cls && std::string(cls) == kTextEditClass) {
      CElement* text = nullptr;
      FindByName(m.elementName ? m.elementName : "", &text);
      if (const int32_t bar = IndexOf(text, "bar text "); bar >= 0) {
        int32_t value = int32_t(m.data[0]);
        if (value < 0 || value > kMaxValue) {
          value = value < 0 ? 0 : kMaxValue;
          // RewriteField prints the stored value, so the held one is stored first: 300 becomes 255
          // and -5 becomes 0.
          values_[size_t(bar)] = value;
          RewriteField(bar);
          // The caret goes after the held value: digits typed on keep it held instead of
          // replacing it with a new, smaller number.
          if (CEditField* field = Field(bar)) field->SetSelection(field->TextLength(), field->TextLength());
        }
        values_[size_t(bar)] = value;
        RecomputeBars();
        ApplyValues(model_, true);
        return kResultHandled;
      }
    }
    if (m.NameIs("cancel")) {
      EndModal();
      return kResultHandled;
    }
    if (m.NameIs("ok")) {
      // The modal state ends first, so the requester handles the answer with the dialog already
      // finished.
      EndModal();
      SendAnswer();
      return kResultHandled;
    }
  }
  if (m.kind == CElementMessage::kNotify || m.kind == CElementMessage::kDragEnd) {
    CElement* element = nullptr;
    FindByName(m.elementName ? m.elementName : "", &element);
    // Bars react to the steps of a drag and not to its release. Both kinds of message still go on
    // to the base class below.
    if (const int32_t bar = IndexOf(element, "bar image "); bar >= 0 && m.kind == CElementMessage::kNotify) {
      values_[size_t(bar)] = int32_t(m.data[0]);
      RewriteField(bar);
      RecomputeBars();
      ApplyValues(model_, true);
    } else if (element && element == box_) {
      // The release too: the swatch press fills its whole picture, but the box keeps the start
      // colour on its left.
      TakeSampledColor(uint32_t(m.data[0]));
    }
  }
  return CPaletteCanvas::HandleElementMessage(m);
}

void CColorPicker::Repaint(const QRect* rect) {
  if (!Visible()) return;
  CCanvas::Repaint(rect);
  // The fields are drawn after the canvas, which would otherwise paint over them.
  fields_.RedrawInRect(rect);
}
