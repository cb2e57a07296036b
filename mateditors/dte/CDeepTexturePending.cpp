// Stand-ins for the sub-panels' members until their own files come.
#include "mateditors/dte/CDeepTextureEditor.h"

// Does nothing. The "noise edit" click discards this result and counts as handled anyway.
int32_t CDeepTextureEditor::OpenNoiseSetup() { return 0; }
int32_t CDeepTextureEditor::OpenPhaseSetup() { return 0; }
// An answer of 0 tells the caller that the click was not taken.
int32_t CDeepTextureEditor::HandleSetupClick(CElementMessage&) { return 0; }
// The arguments are ignored, so a call leaves data and controls as they are.
void CDeepTextureEditor::ChangeSetupValue(int32_t, double, bool) {}
int32_t CDeepTextureEditor::CancelSetupEdit() { return 0; }
void CDeepTextureEditor::RefreshSetupControls() {}
int32_t CDeepTextureEditor::DrawSetupPreview(bool) { return 0; }
int32_t CDeepTextureEditor::DrawSetupPreviewFast(bool) { return 0; }
// Here 0 means no error, so set-up can carry on although nothing is bound.
int32_t CDeepTextureEditor::BindSetupElements() { return 0; }
// Only records the slot and, if asked, shows the panel. The slot is stored unchecked, so a reader
// has to test its range, as PanelSlot does.
int32_t CDeepTextureEditor::SelectNoiseComponent(int32_t slot, bool show) {
  panels_[kNoisePanel]->SetUserData(0, slot);
  if (show) panels_[kNoisePanel]->Show(true);
  return 0;
}
int32_t CDeepTextureEditor::SelectPhaseComponent(int32_t slot, bool show) {
  panels_[kPhasePanel]->SetUserData(0, slot);
  if (show) panels_[kPhasePanel]->Show(true);
  return 0;
}
void CDeepTextureEditor::RefreshNoisePanel() {}
void CDeepTextureEditor::RefreshPhasePanel() {}
int32_t CDeepTextureEditor::HandleNoiseClick(CElementMessage&) { return 0; }
int32_t CDeepTextureEditor::HandlePhaseClick(CElementMessage&) { return 0; }
// Leaves the scrubber geometry at the values it already has.
void CDeepTextureEditor::MeasureScrubbers() {}
int32_t CDeepTextureEditor::ApplyNoiseScrubber(CElement*) { return 0; }
int32_t CDeepTextureEditor::StepNoiseFrequencies(CElement*, int32_t) { return 0; }
int32_t CDeepTextureEditor::ApplyPhaseScrubber(CElement*) { return 0; }
int32_t CDeepTextureEditor::StepPhaseAmplitude(CElement*, int32_t) { return 0; }
int32_t CDeepTextureEditor::BindNoisePhaseElements() { return 0; }
// Keeps the filter panel's slot in UserData(0), as the noise and phase panels do, so the three can
// be moved together by one click.
int32_t CDeepTextureEditor::SelectFilterComponent(int32_t slot, bool show) {
  panels_[kFilterPanel]->SetUserData(0, slot);
  if (show) panels_[kFilterPanel]->Show(true);
  return 0;
}
int32_t CDeepTextureEditor::RefreshFilterPanel() { return 0; }
int32_t CDeepTextureEditor::HandleFilterClick(CElementMessage&) { return 0; }
int32_t CDeepTextureEditor::ChooseFilterType(QPoint) { return 0; }
int32_t CDeepTextureEditor::ResetFilter() { return 0; }
// No filter value changes, whatever element or amounts are passed.
void CDeepTextureEditor::ChangeFilterValue(CElement*, int32_t, int32_t, bool) {}
int32_t CDeepTextureEditor::DrawFilterCurve(bool) { return 0; }
int32_t CDeepTextureEditor::BindFilterElements() { return 0; }
