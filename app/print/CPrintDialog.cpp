/*
 * Lets the user pick a printer or a file, with copies, paper and orientation. Choose drives it: it
 * fills the elements from the caller's choice, points choice_ at a local copy and runs the dialog.
 * Confirmed writes the elements into that copy, and a file name is asked for only after the dialog
 * has closed. The caller's choice changes only when every step succeeded.
 */
#include "app/print/CPrintDialog.h"

#include <algorithm>

#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CDeviceContext.h"
#include "quorl/CElement.h"
#include "quorl/CFileDialog.h"
#include "quorl/CFileSp.h"
#include "quorl/CFoStyle.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"
#include "quorl/CWinAppl.h"

namespace {
constexpr const char* kListName = "destinations";
constexpr const char* kDestinationCopies = "copies";
constexpr const char* kA4 = "paper a4";
constexpr const char* kLetter = "paper letter";
constexpr const char* kPortrait = "page portrait";
constexpr const char* kLandscape = "page landscape";
constexpr const char* kPdfExtension = ".pdf";
constexpr const char* kProposedName = "picture.pdf";
constexpr uint32_t kRowText = 0xFF1E2328u, kSelectedRow = 0xFF2F6FB5u, kSelectedText = 0xFFFFFFFFu;

// A draw procedure is a plain function without a dialog pointer, so it gets back to the dialog
// through the element's canvas.
int32_t DrawDestinations(CElement* element, CImage& dest, const QRect& area) {
  if (auto* dialog = dynamic_cast<CPrintDialog*>(element->Canvas())) dialog->DrawList(dest, area);
  return kResultOK;
}
}  // namespace

CPrintDialog::CPrintDialog(CConsole* console, const std::vector<std::string>& printers)
    : CPrintModalCanvas(kCanvasName, console), destinations_(printers) {
  // Added after the printers, so the list has a row even without printers, and the last row means
  // printing to a file; Confirmed relies on that position.
  destinations_.push_back(kToFile);
}

int32_t CPrintDialog::Prepared() {
  const bool bound = Bind(kListName, kList) && Bind(kDestinationCopies, kNumberField) && Bind(kA4, kRadio) &&
                     Bind(kLetter, kRadio) && Bind(kPortrait, kRadio) && Bind(kLandscape, kRadio) &&
                     Bind("ok", kButton) && Bind("cancel", kButton);
  if (!bound) return kResultNotValid;
  Named(kListName)->SetDrawProc(DrawDestinations);
  SetFocusedField(dynamic_cast<CTxElement*>(Named(kDestinationCopies)));
  return kResultOK;
}

int32_t CPrintDialog::RowsShown() const {
  const CElement* list = Named(kListName);
  // The 4 is a margin of two pixels above and below the rows. If rows were 20 high, a list 104
  // high would show (104 - 4) / 20 = 5. The minimum of 1 keeps the scrolling in Select sensible
  // for a very low list.
  return list ? std::max(1, (list->Location().Height() - 4) / kRowHeight) : 1;
}

void CPrintDialog::Select(int32_t index) {
  // Clamping lets callers pass an index one step outside the list, as Key does at either end.
  selected_ = std::clamp(index, 0, int32_t(destinations_.size()) - 1);
  // The list scrolls so that the selection shows.
  const int32_t rows = RowsShown();
  if (selected_ < first_) first_ = selected_;
  // With 5 rows shown from row 0, selecting row 6 sets first_ to 6 - 5 + 1 = 2, so rows 2 to 6
  // show and the selection is the lowest.
  if (selected_ >= first_ + rows) first_ = selected_ - rows + 1;
  if (CElement* list = Named(kListName)) list->Invalidated();
}

void CPrintDialog::DrawList(CImage& dest, const QRect& area) {
  const CElement* list = Named(kListName);
  if (!list) return;
  const QRect r = list->PhLocation();
  CDeviceContext dc(&dest);
  dc.SetClipRect(&area);
  dc.FillRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, CDeviceContext::Brush::White());
  dc.FrameRect(r, CDeviceContext::Brush::Solid(0xFF6E7882u));
  CFoStyle text;
  text.size = 13;
  for (int32_t row = 0; row < RowsShown() && first_ + row < int32_t(destinations_.size()); ++row) {
    const int32_t i = first_ + row;
    // Pressed turns a press back into a row with the same two-pixel offset and row height, so the
    // two must change together.
    const QRect line{r.left + 2, r.top + 2 + row * kRowHeight, r.right - 2,
                     r.top + 2 + (row + 1) * kRowHeight};
    if (i == selected_) dc.FillRect(line, CDeviceContext::Brush::Solid(kSelectedRow));
    text.color = i == selected_ ? kSelectedText : kRowText;
    text.Draw(dest, destinations_[size_t(i)], {line.left + 4, line.top, line.right - 4, line.bottom},
              QIntersect(area, line));
  }
}

void CPrintDialog::Pressed(CElement* element) {
  const std::string& name = element->Name();
  if (name == kListName) {
    const int32_t row = (LastPress().y - element->PhLocation().top - 2) / kRowHeight;
    // The strip below the last full row and the empty space after the last destination select
    // nothing.
    if (row >= 0 && row < RowsShown() && first_ + row < int32_t(destinations_.size())) Select(first_ + row);
  } else if (name == kA4 || name == kLetter) {
    SelectRadio(name.c_str(), {kA4, kLetter});
  } else if (name == kPortrait || name == kLandscape) {
    SelectRadio(name.c_str(), {kPortrait, kLandscape});
  } else if (name == "ok") {
    Confirmed();
  } else if (name == "cancel") {
    EndModal(kCancel);
  }
}

bool CPrintDialog::Key(const CEvent& event) {
  if (event.key != kVkUp && event.key != kVkDown) return false;
  Select(selected_ + (event.key == kVkUp ? -1 : 1));
  return true;
}

void CPrintDialog::Confirmed() {
  const int32_t copies = CPrintModalCanvas::ReadUnsigned(FieldText(kDestinationCopies));
  // Checked before anything is written, so a refused count leaves the choice as it was and the
  // dialog open.
  if (copies <= 0) {
    RefuseCopies();
    return;
  }
  // Set only while Choose runs the dialog; without it OK just closes.
  if (choice_) {
    choice_->copies = copies;
    choice_->paper = Checked(kLetter) ? CPaper::kLetter : CPaper::kA4;
    choice_->landscape = Checked(kLandscape);
    // An empty printer name stands for the file row: with two printers there are three rows, and
    // selecting index 2 fails 2 + 1 < 3. Choose tests for this empty name to decide whether to ask
    // for a file.
    choice_->printer = selected_ + 1 < int32_t(destinations_.size()) ? destinations_[size_t(selected_)] : "";
    // Drops a path carried over from the caller's earlier choice; ChooseFile supplies a new one
    // when it is needed.
    choice_->path.clear();
  }
  EndModal(kOk);
}

int32_t CPrintDialog::Scripted(int32_t answer) {
  if (answer == kOk) Confirmed();
  return answer;
}

int32_t CPrintDialog::ChooseFile(std::string& path) {
  // The program's own save choice: the desktop's chooser where there is one, else the program's
  // dialog in the open document's folder (or the one last chosen in).
  if (auto* appl = dynamic_cast<CWinAppl*>(CAppl::Appl())) {
    CFileSp chosen;
    bool exists = false;
    if (appl->PutFile(chosen, exists, kPdfExtension, kPdfExtension, kProposedName) != kResultOK)
      return kResultCancelled;
    path = chosen.PathString();
  } else {
    CFileDialog files(CFileDialog::kSave, "", kPdfExtension, kPdfExtension, kProposedName, Console());
    if (files.Run(path) != kResultOK) return kResultCancelled;
  }
  // An empty path counts as cancelled even when the chooser reported success, so a caller given
  // kResultOK has a path to write to.
  return path.empty() ? kResultCancelled : kResultOK;
}

int32_t CPrintDialog::Choose(CPrintChoice& choice) {
  // A dialog that could not be built answers kResultHandled, which keeps it apart from the user's
  // cancel.
  if (Build() != kResultOK) return kResultHandled;
  CPrintChoice made = choice;
  choice_ = &made;
  // Raised to 1 so that the dialog does not open with a count that Confirmed would refuse.
  SetFieldText(kDestinationCopies, std::to_string(std::max(choice.copies, 1)));
  SelectRadio(choice.paper == CPaper::kLetter ? kLetter : kA4, {kA4, kLetter});
  SelectRadio(choice.landscape ? kLandscape : kPortrait, {kPortrait, kLandscape});
  // Each run starts on the first destination, not on the printer in the caller's choice; without
  // printers that is the file row.
  Select(0);
  const int32_t result = RunModal();
  // Cleared before any return below, since it points at a local variable that ends with this call.
  choice_ = nullptr;
  if (result != kOk) return kResultCancelled;
  // Cancelling the file chooser cancels the whole choice, and the settings just confirmed are
  // dropped with the copy.
  if (made.printer.empty() && ChooseFile(made.path) != kResultOK) return kResultCancelled;
  choice = made;
  return kResultOK;
}
