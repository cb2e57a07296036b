// The display palette's block of the preferences record.
#include "app/CUIController.h"
#include "files/CPrefsFile.h"
#include "palettes/CDisplayPalette.h"
#include "quorl/CImElement.h"

namespace {
// Where each setting lies in the record.
constexpr size_t kNanoByte = CPrefsFile::kDisplayOptionShown;
constexpr size_t kPlopByte = CPrefsFile::kDisplayChoices;
constexpr size_t kShadowsByte = CPrefsFile::kDisplayChoices + 1;
constexpr size_t kUndergroundByte = CPrefsFile::kDisplayChoices + 2;
constexpr size_t kChoiceWord = CPrefsFile::kDisplayStateWords;
constexpr size_t kColorWord = CPrefsFile::kDisplayStateWords + 4;
constexpr size_t kDepthCueWord = CPrefsFile::kDisplayFourthControl;
constexpr size_t kFullWord = CPrefsFile::kDisplayMoreWords;
constexpr size_t kSelectedWord = CPrefsFile::kDisplayMoreWords + 4;
constexpr size_t kInteractiveWord = CPrefsFile::kDisplayMoreWords + 8;
}  // namespace

int32_t CDisplayPalette::LoadOrSaveState(bool load) {
  CPrefsFile prefs(controller_ ? controller_->PrefsName() : std::string(CPrefsFile::kDefaultName));
  if (!prefs.WasRead()) return 0;
  if (load && prefs.PreviousState()) {
    // The tools show the window's settings first: what the block does not hold (a 0, or a value
    // no menu or field offers) then stays as the window has it.
    if (Document()) SyncWithDocument(false);
    LoadState(prefs);
    ApplyToDocument();
    return 0;
  }
  SaveState(prefs);
  return prefs.Write() ? 0 : 1;
}

void CDisplayPalette::LoadState(const CPrefsFile& prefs) {
  // A word of 0, and any value that no menu item or field of the palette offers, keeps the
  // palette's own value.
  backgroundChoice_ =
      prefs.Choice(kChoiceWord, kFirstBackgroundPicture, kLastBackgroundPicture, backgroundChoice_);
  backgroundColor_ = uint32_t(prefs.Choice(kColorWord, 1, int32_t(kColorMask), int32_t(backgroundColor_)));
  fullChoice_ = prefs.Choice(kFullWord, 1, kDetailChoices, fullChoice_);
  selectedChoice_ = prefs.Choice(kSelectedWord, 1, kDetailChoices, selectedChoice_);
  interactiveChoice_ = prefs.Choice(kInteractiveWord, 1, kDetailChoices, interactiveChoice_);
  if (CImElement* cue = ToolElement(kDepthCue))
    cue->SetValue(2, prefs.Choice(kDepthCueWord, 1, kDepthCueMax, int32_t(cue->Value(2))));
  if (CImElement* nano = ToolElement(kNanoEditMode))
    nano->SetImOpacity(prefs.ByteChoice(kNanoByte, 0, 1, nano->ImOpacity() != 0.0) ? 1.0 : 0.0, false);
  if (CImElement* plop = ToolElement(kPlopRenderMode))
    plop->SetValue(2, prefs.ByteChoice(kPlopByte, 0, 1, plop->Value(2) != 0));
  SetToggle(kWireShadows, prefs.ByteChoice(kShadowsByte, 0, 1, ToolValue(kWireShadows)) != 0);
  SetToggle(kHideUnderground, prefs.ByteChoice(kUndergroundByte, 0, 1, ToolValue(kHideUnderground)) != 0);
}

void CDisplayPalette::SaveState(CPrefsFile& prefs) const {
  const CImElement* nano = ToolElement(kNanoEditMode);
  const CImElement* cue = ToolElement(kDepthCue);
  prefs.SetByte(kNanoByte, nano && nano->ImOpacity() != 0.0 ? 1 : 0);
  prefs.SetByte(kPlopByte, ToolValue(kPlopRenderMode) ? 1 : 0);
  prefs.SetByte(kShadowsByte, ToolValue(kWireShadows) ? 1 : 0);
  prefs.SetByte(kUndergroundByte, ToolValue(kHideUnderground) ? 1 : 0);
  prefs.SetWord(kChoiceWord, backgroundChoice_);
  prefs.SetWord(kColorWord, int32_t(backgroundColor_));
  prefs.SetWord(kDepthCueWord, cue ? int32_t(cue->Value(2)) : 0);
  prefs.SetWord(kFullWord, fullChoice_);
  prefs.SetWord(kSelectedWord, selectedChoice_);
  prefs.SetWord(kInteractiveWord, interactiveChoice_);
}
