// The display palette's block of the preferences record.
#include <algorithm>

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
  if (load && prefs.Word(CPrefsFile::kPreviousState) == 1) {
    LoadState(prefs);
    ApplyToDocument();
    return 0;
  }
  SaveState(prefs);
  return prefs.Write() ? 0 : 1;
}

void CDisplayPalette::LoadState(const CPrefsFile& prefs) {
  // A word of 0 keeps the palette's own value; a damaged one is kept within what the palette
  // can show.
  if (const int32_t choice = prefs.Word(kChoiceWord);
      choice >= kFirstBackgroundPicture && choice <= kLastBackgroundPicture)
    backgroundChoice_ = choice;
  if (const uint32_t color = uint32_t(prefs.Word(kColorWord)) & kColorMask) backgroundColor_ = color;
  auto choice = [&prefs](size_t offset, int32_t& into) {
    if (const int32_t w = prefs.Word(offset); w > 0) into = w;
  };
  choice(kFullWord, fullChoice_);
  choice(kSelectedWord, selectedChoice_);
  choice(kInteractiveWord, interactiveChoice_);
  if (CImElement* cue = ToolElement(kDepthCue))
    if (const int32_t w = prefs.Word(kDepthCueWord)) cue->SetValue(2, std::clamp(w, 0, kDepthCueMax));
  if (CImElement* nano = ToolElement(kNanoEditMode))
    nano->SetImOpacity(prefs.Byte(kNanoByte) ? 1.0 : 0.0, false);
  if (CImElement* plop = ToolElement(kPlopRenderMode)) plop->SetValue(2, prefs.Byte(kPlopByte) ? 1 : 0);
  SetToggle(kWireShadows, prefs.Byte(kShadowsByte) != 0);
  SetToggle(kHideUnderground, prefs.Byte(kUndergroundByte) != 0);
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
