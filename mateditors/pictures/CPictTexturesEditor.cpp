/*
 * Runs a picture list editor: a page of wells shows part of the shared C3dCImageList, one picture
 * is current, and three previews and a status line go with it. SetupFromResource has to succeed
 * first, since it binds the elements and subscribes the heartbeat; ShowPictures then fills the
 * first page. The choice is kept in current_, in the picture's editor flags and in the well's
 * kWellMark, and DrawWell goes by the flags when it redraws a page. The heartbeat polls the
 * pointer and reaches UpdateHoverStatus through the elements' pointer procedures.
 */
#include "mateditors/pictures/CPictTexturesEditor.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "editors/CEditorPeers.h"
#include "app/CharacterSets.h"
#include "app/ButtonBehaviours.h"
#include "app/CElementMessage.h"
#include "app/CUIController.h"
#include "app/ElementBinding.h"
#include "app/CenterOnConsole.h"
#include "mateditors/pictures/PictureImageOps.h"
#include "materials/C3dCImage.h"
#include "materials/C3dCImageList.h"
#include "materials/CPictTexture.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/CIxText.h"
#include "quorl/CTxElement.h"
#include "quorl/CWinAppl.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"

namespace {
// The order has to match the pictures array in BindElements: colour, alpha, total. The image with
// the same index is created at the size of the element named here.
constexpr const char* kPreviewNames[3] = {"pict preview", "alpha preview", "total preview"};
// SetPictureButtonsHidden walks this list, so a name added here also disappears when there are no
// pictures. The names in the two lists below are not touched by it.
constexpr const char* kPictureButtons[] = {"pict load",    "pict copy",   "pict paste", "pict white",
                                           "pict black",   "alpha load",  "alpha copy", "alpha paste",
                                           "alpha invert", "alpha white", "alpha black"};
constexpr const char* kPressButtons[] = {"total load", "total copy", "total paste"};
constexpr const char* kFlashButtons[] = {"delete pict", "open list", "save list", "rename pict"};
// The requesters in the order of the "ok" help texts after the first, which is for nobody (the
// Objects menu): "ok" does something else for each.
constexpr const char* kOkHelpRequesters[] = {"mat comp", "doc window", "edit light", "terrain editor"};
// Ticks between two looks at the pointer for the status line.
constexpr uint32_t kHoverTicks = 6;

// The pointer procedure of "ok", "cancel", the previews and the wells: the status line follows
// the element under the pointer.
int32_t PictHoverPointer(CElement* element, CElement**, QPoint where, const CEvent&) {
  auto* editor = dynamic_cast<CPictTexturesEditor*>(element->Canvas());
  if (!editor) return 0;
  const QRect r = element->PhLocation();
  // The rectangle is half open: a point at x = r.right is already outside. The answer steers
  // HeartbeatProc, where kResultHandled ends the beat and 0 lets it put the picture count back on
  // the status line.
  const bool inside = where.x >= r.left && where.x < r.right && where.y >= r.top && where.y < r.bottom;
  editor->UpdateHoverStatus(inside ? element : nullptr);
  return inside ? kResultHandled : 0;
}

int32_t ArrowHoverPointer(CElement* element, CElement** out, QPoint where, const CEvent& event) {
  auto* arrow = dynamic_cast<CImElement*>(element);
  const QRect r = element->PhLocation();
  const bool inside = where.x >= r.left && where.x < r.right && where.y >= r.top && where.y < r.bottom;
  // A lit arrow shows its second picture where it has one.
  if (arrow && arrow->PictureCount() > 1) arrow->SetIndex(inside ? 1 : 0);
  return PictHoverPointer(element, out, where, event);
}

// PressWell runs before the broadcast, so whoever hears kUsed finds the well already marked. The
// well's number is the kWellIndex value that BindElements stored on the element.
int32_t PictWellButtonDown(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  auto* editor = dynamic_cast<CPictTexturesEditor*>(element->Canvas());
  if (editor) editor->PressWell(int32_t(element->Value(CPictTexturesEditor::kWellIndex)));
  CElementMessage m(CElementMessage::kUsed, element, CElementMessage::kBroadcast);
  return element->Notification(m.kind, &m);
}
}  // namespace

CPictTexturesEditor::CPictTexturesEditor(CUICommandFunction& function, CResourceEnv* env,
                                         CUIController& controller, CEditorPeers& peers)
    : CPaletteCanvas(function, env, kCanvasName), controller_(controller), peers_(peers) {
  checker_ = MakeChecker();
  scratch_ = std::make_unique<CImage>();
  colourPreview_ = std::make_unique<CImage>();
  alphaPreview_ = std::make_unique<CImage>();
  totalPreview_ = std::make_unique<CImage>();
  // A constructor cannot return an error, so a failed checker or scratch image is remembered here
  // and SetupFromResource reports it. The preview images have no size yet; BindElements creates
  // them once it knows their elements.
  usable_ = checker_ && scratch_->Create(kScratchSide, kScratchSide) == 0;
}

// The heartbeat subscription holds a bare pointer to this editor. Left in place, it would call
// HeartbeatProc on a destroyed object.
CPictTexturesEditor::~CPictTexturesEditor() {
  if (beating_)
    if (CAppl* appl = CAppl::Appl()) appl->RemoveFromHCF(this, &CPictTexturesEditor::HeartbeatProc);
}

// Can run again on a canvas that is already built: the resource is loaded and centred only while
// there is no root, whereas the binding, the texts and the subscription are renewed.
int32_t CPictTexturesEditor::SetupFromResource(CResourceEnv* env) {
  if (!env) return 13;
  if (!usable_) return kResultOutOfMemory;
  if (!Root()) {
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
    CenterOnConsole(*this);
  }
  // Without it the heartbeat is ignored and the status line never follows the pointer.
  SetRootOptions(RootOptions() | kTakesHeartbeat);
  if (int32_t err = BindElements()) return err;
  ReadTexts(env);
  if (CAppl* appl = CAppl::Appl()) {
    // Taken out first, so that a repeated setup does not leave the procedure subscribed twice.
    appl->RemoveFromHCF(this, &CPictTexturesEditor::HeartbeatProc);
    beating_ = appl->SubscribeToHCF(this, &CPictTexturesEditor::HeartbeatProc);
    if (!beating_) return 13;
  }
  // Numbering starts from the length of the list: with 7 pictures, the next unnamed one gets
  // number 7.
  nameCounter_ = PictureCount();
  return 0;
}

// Finds the elements by name and attaches their procedures; the first failure ends the setup with
// its error. The previews and wells must be CImElements, because images are set on them later.
int32_t CPictTexturesEditor::BindElements() {
  if (int32_t err = BindElement(this, "ok", FlashButtonDown, PictHoverPointer, FlashOnReturnKey)) return err;
  if (int32_t err = BindElement(this, "cancel", FlashButtonDown, PictHoverPointer, FlashOnEscapeKey))
    return err;
  for (const char* name : kFlashButtons)
    if (int32_t err = BindElement(this, name, FlashButtonDown, nullptr, nullptr)) return err;
  for (const char* name : kPictureButtons)
    if (int32_t err = BindElement(this, name, PressButtonDown, nullptr, nullptr)) return err;
  for (const char* name : kPressButtons)
    if (int32_t err = BindElement(this, name, PressButtonDown, nullptr, nullptr)) return err;
  CImage* pictures[3] = {colourPreview_.get(), alphaPreview_.get(), totalPreview_.get()};
  for (int i = 0; i < 3; ++i) {
    CElement* found = nullptr;
    if (int32_t err = FindAndBindElement(this, kPreviewNames[i], &found, nullptr, PictHoverPointer, nullptr))
      return err;
    previews_[i] = dynamic_cast<CImElement*>(found);
    if (!previews_[i]) return kResultNotValid;
    const QRect r = found->PhLocation();
    if (pictures[i]->Create(r.right - r.left, r.bottom - r.top) != 0) return kResultOutOfMemory;
  }
  if (int32_t err = FindAndBindElement(this, "scroll bar", &scrollBar_, nullptr, nullptr, nullptr))
    return err;
  for (const char* arrow : {"scroll up arrow", "scroll down arrow"})
    if (int32_t err = BindSubElement(scrollBar_, arrow, FlashButtonDown, ArrowHoverPointer, nullptr))
      return err;
  // The resting place is read only the first time. PlaceScrollKnob moves the knob, so reading it
  // again on a second setup could record a moved position as the top.
  if (!scrollKnob_) {
    scrollKnob_ = FindSubElement(scrollBar_, "scroll knob");
    if (!scrollKnob_) return kResultNotFound;
    knobAtTop_ = scrollKnob_->Location();
  }
  CElement* status = nullptr;
  if (int32_t err = FindAndBindElement(this, "status text", &status, nullptr, nullptr, nullptr)) return err;
  statusElement_ = dynamic_cast<CTxElement*>(status);
  CElement* grid = nullptr;
  if (int32_t err = FindAndBindElement(this, "pict grid", &grid, nullptr, nullptr, nullptr)) return err;
  for (int32_t i = 0; i < kWellCount; ++i) {
    // Room for "grid ", ten digits and the closing zero: 5 + 10 + 1 = 16.
    char name[16];
    std::snprintf(name, sizeof name, "grid %d", int(i));
    CElement* well = nullptr;
    if (int32_t err = FindAndBindSubElement(grid, name, &well, PictWellButtonDown, PictHoverPointer, nullptr))
      return err;
    wells_[i] = dynamic_cast<CImElement*>(well);
    if (!wells_[i]) return kResultNotValid;
    // The index is kept on the element because the button procedure receives only the element. A
    // well stays hidden until DrawWell has a picture for it.
    wells_[i]->SetValue(kWellIndex, i);
    wells_[i]->Hide(false);
  }
  return 0;
}

void CPictTexturesEditor::ReadTexts(CResourceEnv* env) {
  const CIxText texts(env, 0);
  if (texts.IsValid()) {
    // The order of the targets is the order of the texts in the resource. When the resource is not
    // valid, the strings keep what they held.
    std::string* targets[4] = {&listFilter_, &listDefaultName_, &saveTitle_, &openTitle_};
    for (int32_t i = 0; i < 4; ++i) *targets[i] = texts.Text(i);
  }
  const CIxText format(env, "new image format");
  if (format.IsValid() && format.Count() > 0) nameFormat_ = format.Text(0);
}

void CPictTexturesEditor::SetRequester(const char* name, bool nested) {
  requester_ = name ? name : "";
  nested_ = nested;
}

int32_t CPictTexturesEditor::PictureCount() const {
  const C3dCImageList* list = C3dCImageList::Shared();
  return list ? list->Count() : 0;
}

// An index outside the list gives null instead of reaching At. PageWells relies on this to empty
// the wells past the last picture.
C3dCImage* CPictTexturesEditor::ListPicture(int32_t index) const {
  const C3dCImageList* list = C3dCImageList::Shared();
  return list && index >= 0 && index < list->Count() ? list->At(index) : nullptr;
}

C3dCImage* CPictTexturesEditor::GetCurrentPicture() const {
  // A new document replaces the shared list: a picture no longer in it is never touched.
  for (int32_t i = 0; current_ && i < PictureCount(); ++i)
    if (ListPicture(i) == current_) return current_->IsValid() ? current_ : nullptr;
  return nullptr;
}

C3dCImage* CPictTexturesEditor::WellPicture(int32_t well) const {
  return well >= 0 && well < kWellCount ? wellPictures_[well] : nullptr;
}

// A picture that already has a name keeps it and uses up no number. With the format "Image %ld"
// and the counter at 7, the picture becomes "Image 7" and the counter 8; a format without "%ld"
// gets the number at its end.
void CPictTexturesEditor::NameNew(C3dCImage* picture) {
  if (!picture || picture->Name()[0]) return;
  // The format comes from our own data file; only its "%ld" is replaced, never interpreted.
  std::string text = nameFormat_;
  const size_t at = text.find("%ld");
  if (at != std::string::npos)
    text.replace(at, 3, std::to_string(nameCounter_));
  else
    text += std::to_string(nameCounter_);
  picture->SetName(text.c_str());
  ++nameCounter_;
}

// Unmarks the picture and its well but leaves current_ and currentWell_ as they are; TakeFreeWell
// resets currentWell_ itself right after the call.
void CPictTexturesEditor::ClearCurrent() {
  if (C3dCImage* current = GetCurrentPicture()) current->SetEditorFlags(0);
  if (currentWell_ >= 0) {
    wells_[currentWell_]->SetValue(kWellMark, 0);
    if (wellPictures_[currentWell_]) DrawFrame(currentWell_, false);
  }
}

// Goes back to the first page and chooses a well: the one showing the texture's picture, or the
// first one. Without a texture the wells keep their marks from before, so the earlier choice
// stands if its well still has a picture.
int32_t CPictTexturesEditor::ShowPictures(const C3dBaseTexture* texture) {
  if (!Root()) return kResultNotValid;
  for (int32_t i = 0; i < kWellCount; ++i) {
    wellPictures_[i] = nullptr;
    wells_[i]->Hide(false);
  }
  const C3dCImage* wanted = nullptr;
  if (auto* pict = dynamic_cast<const CPictTexture*>(texture)) wanted = pict->Image();
  const int32_t count = PictureCount();
  const int32_t n = count < kWellCount ? count : kWellCount;
  firstShown_ = 0;
  PlaceScrollKnob();
  if (n == 0) {
    current_ = nullptr;
    currentWell_ = -1;
    ShowPreviewElements(false);
    SetPictureButtonsHidden(true);
    if (scrollBar_) scrollBar_->Hide(false);
    Root()->Invalidated();
    // Even with none, the status line says how many there are.
    hoverKnown_ = false;
    UpdateHoverStatus(nullptr);
    return 0;
  }
  if (scrollBar_) {
    if (count > kWellCount - 1)
      scrollBar_->Show(false);
    else
      scrollBar_->Hide(false);
  }
  for (int32_t i = 0; i < n; ++i) {
    C3dCImage* picture = ListPicture(i);
    NameNew(picture);
    picture->SetEditorFlags(0);
    wellPictures_[i] = picture;
    if (texture) wells_[i]->SetValue(kWellMark, picture == wanted ? 1 : 0);
  }
  // Exactly one well may stay marked. The first marked well with a picture wins, and every other
  // mark is cleared, including those on wells that are now empty.
  int32_t chosen = -1;
  for (int32_t i = 0; i < kWellCount; ++i) {
    if (chosen < 0 && wells_[i]->Value(kWellMark) != 0 && wellPictures_[i])
      chosen = i;
    else
      wells_[i]->SetValue(kWellMark, 0);
  }
  if (chosen < 0) chosen = 0;
  wells_[chosen]->SetValue(kWellMark, 1);
  currentWell_ = chosen;
  current_ = wellPictures_[chosen];
  // The flag has to be set before the wells are drawn, because DrawWell reads it to pick the frame
  // colour and rewrites the well's mark from it.
  current_->SetEditorFlags(1);
  SetPictureButtonsHidden(false);
  if (int32_t err = ShowInPreviews(current_)) return err;
  for (int32_t i = 0; i < kWellCount; ++i)
    if (int32_t err = DrawWell(i, true)) return err;
  // The status line starts with the number of pictures.
  hoverKnown_ = false;
  UpdateHoverStatus(nullptr);
  return 0;
}

// Paints a one-pixel border over the edge of the image the well already shows. Both states cover
// the same pixels, so the choice can move between wells without resampling either picture.
void CPictTexturesEditor::DrawFrame(int32_t well, bool current) {
  CImElement* element = wells_[well];
  const CImage* shown = element->Image();
  if (!shown || !shown->IsValid()) return;
  CImage picture = *shown;
  const uint32_t colour = current ? 0xFFFF0000u : 0xFF000000u;
  const int32_t w = picture.Width(), h = picture.Height();
  for (int32_t x = 0; x < w; ++x) picture.SetPixel(x, 0, colour), picture.SetPixel(x, h - 1, colour);
  for (int32_t y = 0; y < h; ++y) picture.SetPixel(0, y, colour), picture.SetPixel(w - 1, y, colour);
  element->SetImage(picture, false);
  element->Invalidated();
}

// Fits the picture into the well's image and takes the current state from the picture's flags, not
// from the well. Drawing a flagged picture therefore also moves currentWell_ here. A missing or
// invalid picture clears the mark, hides the well and counts as success.
int32_t CPictTexturesEditor::DrawWell(int32_t well, bool invalidate) {
  if (well < 0 || well >= kWellCount) return kResultNotValid;
  CImElement* element = wells_[well];
  C3dCImage* picture = wellPictures_[well];
  if (!picture || !picture->IsValid()) {
    element->SetValue(kWellMark, 0);
    element->Hide(invalidate);
    return 0;
  }
  const QRect r = element->PhLocation();
  CImage shown;
  if (shown.Create(r.right - r.left, r.bottom - r.top) != 0) return kResultOutOfMemory;
  if (int32_t err = ResampleFitted(shown, *picture)) return err;
  shown.SetIVsA(0);
  // Only pixels inside the fitted rectangle get a full top byte. The margins around a picture of
  // another shape keep what SetIVsA(0) left there.
  const QRect fitted = FitRect(shown.Bounds(), picture->Bounds());
  for (int32_t y = fitted.top; y < fitted.bottom; ++y)
    for (int32_t x = fitted.left; x < fitted.right; ++x)
      shown.SetPixel(x, y, shown.Pixel(x, y) | 0xFF000000u);
  const bool current = (picture->EditorFlags() & 0xFF) != 0;
  if (current) currentWell_ = well;
  // The image goes in first because DrawFrame reads it back from the element to add the border.
  element->SetImage(shown, false);
  DrawFrame(well, current);
  element->SetValue(kWellMark, current ? 1 : 0);
  element->Show(false);
  if (invalidate) element->Invalidated();
  return 0;
}

void CPictTexturesEditor::PressWell(int32_t well) {
  if (well < 0 || well >= kWellCount) return;
  C3dCImage* picture = wellPictures_[well];
  C3dCImage* current = GetCurrentPicture();
  // The old picture loses its flag before the new one gains it, so that a later page redraw does
  // not frame both. Pressing the current picture again skips this.
  if (current && picture != current) current->SetEditorFlags(0);
  if (currentWell_ >= 0 && currentWell_ != well) {
    wells_[currentWell_]->SetValue(kWellMark, 0);
    if (wellPictures_[currentWell_]) DrawFrame(currentWell_, false);
  }
  if (!picture) return;
  DrawFrame(well, true);
  wells_[well]->SetValue(kWellMark, 1);
  picture->SetEditorFlags(1);
  currentWell_ = well;
  ShowInPreviews(picture);
}

// Moves the page by step pictures and refills every well from the list. A step that would leave
// the list returns 0 with the wells unchanged, so the caller cannot tell it from a move.
int32_t CPictTexturesEditor::PageWells(int32_t step) {
  const int32_t count = PictureCount();
  if (scrollBar_ && count > kWellCount - 1) scrollBar_->Show(false);
  // Down only while pictures lie beyond the last well; up never before the first picture.
  if (step > 0 && count - firstShown_ <= kWellCount) return 0;
  if (step < 0 && firstShown_ + step < 0) return 0;
  firstShown_ += step;
  PlaceScrollKnob();
  if (currentWell_ >= 0) wells_[currentWell_]->SetValue(kWellMark, 0);
  // The current picture may not be on the new page. DrawWell sets the index again if it meets the
  // flagged picture; otherwise it stays -1, which the other methods read as no well to unmark.
  currentWell_ = -1;
  for (int32_t i = 0; i < kWellCount; ++i) {
    wellPictures_[i] = ListPicture(firstShown_ + i);
    if (int32_t err = DrawWell(i, true)) return err;
  }
  return 0;
}

void CPictTexturesEditor::PlaceScrollKnob() {
  const CElement* up = scrollBar_ ? FindSubElement(scrollBar_, "scroll up arrow") : nullptr;
  const CElement* down = scrollBar_ ? FindSubElement(scrollBar_, "scroll down arrow") : nullptr;
  if (!scrollKnob_ || !up || !down) return;
  // The last page starts at the first multiple of the step that shows the last picture; there the
  // knob stands as far above the down arrow as it stands below the up arrow on the first page.
  const int32_t beyond = PictureCount() - kWellCount;
  // The division rounds up to whole steps. If there were 20 wells and a step of 5, 27 pictures
  // would leave 7 beyond the page, and (7 + 4) / 5 * 5 = 10 would be the first picture of the last
  // page.
  const int32_t lastFirst = beyond > 0 ? (beyond + kPageStep - 1) / kPageStep * kPageStep : 0;
  const int32_t height = knobAtTop_.bottom - knobAtTop_.top;
  // With the up arrow ending at 16, the knob resting at 18 with height 10 and the down arrow
  // starting at 100, the lowest top is 100 - 2 - 10 = 88. Halfway through the pages the knob then
  // stands at 18 + 70 / 2 = 53.
  const int32_t lowest = down->Location().top - (knobAtTop_.top - up->Location().bottom) - height;
  QRect place = knobAtTop_;
  if (lastFirst > 0 && lowest > knobAtTop_.top)
    place.top += (lowest - knobAtTop_.top) * std::min(firstShown_, lastFirst) / lastFirst;
  place.bottom = place.top + height;
  if (place.top != scrollKnob_->Location().top) scrollKnob_->SetLocation(place, scrollBar_->IsShown());
}

// Returns the well for the last picture of the list, paging down until it is in view. The new
// picture must therefore already be at the end of the list. The old choice is cleared first, or
// paging would frame it again.
int32_t CPictTexturesEditor::TakeFreeWell() {
  ClearCurrent();
  currentWell_ = -1;
  // The last picture's index counted from the first well. With 20 wells, a step of 5 and 27
  // pictures from the top, 26 falls to 21 and then 16 while the page moves to 10, and 10 + 16 is
  // index 26 again.
  int32_t n = PictureCount() - firstShown_ - 1;
  while (n >= kWellCount) {
    PageWells(kPageStep);
    n -= kPageStep;
  }
  // An empty list would give -1 here, so the first well is taken instead.
  if (n < 0) n = 0;
  wells_[n]->SetValue(kWellMark, 1);
  return n;
}

int32_t CPictTexturesEditor::ShowNewPicture(C3dCImage* picture) {
  const int32_t well = TakeFreeWell();
  SetPictureButtonsHidden(false);
  if (scrollBar_ && PictureCount() > kWellCount - 1) scrollBar_->Show(false);
  if (int32_t err = ShowInPreviews(picture)) return err;
  // The flag comes before DrawWell, which then draws the frame as current and records the well in
  // currentWell_.
  if (wells_[well]->Value(kWellMark) != 0) picture->SetEditorFlags(1);
  wellPictures_[well] = picture;
  return DrawWell(well, true);
}

void CPictTexturesEditor::SetPictureButtonsHidden(bool hidden) {
  for (const char* name : kPictureButtons) {
    CElement* button = nullptr;
    // A button the canvas does not have is passed over. The others change without a redraw of
    // their own, and the root is invalidated once at the end.
    if (FindByName(name, &button) != 0 || !button) continue;
    if (hidden)
      button->Hide(false);
    else
      button->Show(false);
  }
  if (Root()) Root()->Invalidated();
}

void CPictTexturesEditor::ShowPreviewElements(bool shown) {
  for (CImElement* preview : previews_)
    if (preview) {
      if (shown)
        preview->Show(false);
      else
        preview->Hide(false);
    }
}

// The text is kept in status_ even when there is no text element to show it; the answer is then 1.
int32_t CPictTexturesEditor::SetStatusText(const std::string& text) {
  status_ = text;
  if (!statusElement_) return 1;
  SetElementLocalText(statusElement_, text, true, 0);
  return 0;
}

// Chooses the text in a fixed order: the help named after the element, then the name of the
// picture in the well, then the number of pictures. The early return keeps a resting pointer from
// setting the same text on each beat.
void CPictTexturesEditor::UpdateHoverStatus(CElement* hover) {
  // Over nothing, the count is looked at again: a load or paste may have changed it.
  if (hoverKnown_ && hover == hover_ && (hover || PictureCount() == countShown_)) return;
  hover_ = hover;
  hoverKnown_ = true;
  CResourceEnv* env = Environment();
  if (hover) {
    const CIxText help(env, hover->Name().c_str());
    if (help.IsValid() && help.Count() > 0) {
      int32_t text = 0;
      if (hover->Name() == "ok") {
        // Text 0 is the general one, so requester i takes text i + 1: "doc window" at index 1
        // shows text 2. A help resource with too few texts stays at text 0.
        for (int32_t i = 0; i < int32_t(std::size(kOkHelpRequesters)); ++i)
          if (requester_ == kOkHelpRequesters[i] && i + 1 < help.Count()) text = i + 1;
        // Without a requester OK dresses the selection; with none it reaches new objects only.
        constexpr int32_t kNothingSelected = int32_t(std::size(kOkHelpRequesters)) + 1;
        if (requester_.empty() && !SelectionHoldsObject() && kNothingSelected < help.Count())
          text = kNothingSelected;
      }
      SetStatusText(help.Text(text));
      return;
    }
    for (int32_t i = 0; i < kWellCount; ++i)
      if (hover == wells_[i] && wellPictures_[i]) {
        // The name is converted from the Mac character set for display only; the picture keeps its
        // own.
        SetStatusText(MacToWindows(wellPictures_[i]->Name()));
        return;
      }
  }
  const CIxText none(env, "none");
  const int32_t count = PictureCount();
  countShown_ = count;
  // Text 0 is for exactly one picture and text 1 for other counts, so 0 and 12 both use text 1.
  std::string text = none.IsValid() ? none.Text(count == 1 ? 0 : 1) : "";
  const size_t at = text.find("%ld");
  if (at != std::string::npos) text.replace(at, 3, std::to_string(count));
  SetStatusText(text);
}

// A static procedure that gets the editor back as the pointer given to SubscribeToHCF. It asks the
// element under the pointer to handle a made-up pointer move, so hovering follows the same
// procedures as a real one.
int32_t CPictTexturesEditor::HeartbeatProc(void* editor, CCFEntryParms* parms) {
  auto* self = static_cast<CPictTexturesEditor*>(editor);
  if (self->IgnoresHeartbeat(parms) || !self->Root()) return 0;
  const uint32_t now = QuorlClock::Ticks();
  // Beats that come too soon are dropped: after a look at tick 100, the next one happens at tick
  // 106 or later.
  if (now - self->lastBeat_ < kHoverTicks) return 0;
  self->lastBeat_ = now;
  CConsole* console = self->Console();
  if (!console) return 0;
  const QPoint local = self->QuorlDesktopToLocal(console->PointerLoc());
  CElement* hit = self->Root()->HitTest(local, CElement::kWithPointer);
  if (hit && hit->PointerProc()) {
    CElement* out = hit;
    CEvent e;
    e.kind = CEvent::kPointerMove;
    e.where = console->PointerLoc();
    if (hit->PointerProc()(hit, &out, local, e) == kResultHandled) return 0;
  }
  // Reached when nothing with a pointer procedure is under the pointer or the procedure did not
  // handle the move; the line then falls back to the picture count.
  self->UpdateHoverStatus(nullptr);
  return 0;
}
