// The controls of the three tabs: their refresh from the working record and their presses.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "app/CElementMessage.h"
#include "editors/skyfog/CSkyFogEditor.h"
#include "editors/skyfog/CloudTextureSteps.h"
#include "materials/C3dTexture.h"
#include "materials/texture/TxtRandom.h"
#include "quorl/CImage.h"
#include "editors/skyfog/SkyFogFieldMap.h"
#include "quorl/CImElement.h"

namespace {
// The illusion item's picture for an amount: 0 stands for illusion off.
int32_t IllusionPicture(int32_t pictures, int32_t amount) {
  // Picture 0 means off, and amounts 1 to 100 spread over the rest: with 12 pictures, amount 1
  // gives 1, 50 gives 6 and 100 gives 11, the last. With fewer than two pictures there is nothing
  // to spread over.
  if (pictures < 2) return 0;
  return 1 + int32_t(std::floor(float(pictures - 2) * float(amount) * 0.01f));
}

// Flips the record's byte and returns the new state, so a press can hand it straight to SetCheck.
// Any non-zero byte counts as on and becomes 0.
bool ToggleSkyFlag(uint8_t& flag) { return (flag = flag ? 0 : 1) != 0; }
}  // namespace

// Brings all three tabs in line with working_ and the cloud copies, then invalidates the root once
// for the lot.
void CSkyFogEditor::Refresh() {
  RefreshSunMoon();
  RefreshClouds();
  RefreshAtmosphere();
  if (Root()) Root()->Invalidated();
}

// --- sun and moon -------------------------------------------------------------------------------

void CSkyFogEditor::ShowIllusion() {
  // While the illusion is off, the item shows picture 0 whatever illuminationScale holds. The
  // record's amount is not touched, so switching on again brings back its picture.
  CImElement* item = Check("illusion item");
  if (working_.growAtHorizon) {
    ShowField("illusion a text");
    if (item) item->SetIndex(IllusionPicture(item->PictureCount(), working_.illuminationScale), Visible());
  } else {
    DisableTextField("illusion a text");
    if (item) item->SetIndex(0, Visible());
  }
}

// The secondary check is shown off while the rings are off, but working_.outerRings keeps its
// value and reappears when the rings return.
void CSkyFogEditor::ShowRings() {
  if (working_.rings) {
    SetCheck("secondary rings check", working_.outerRings != 0);
    ShowField("ring a text");
    ShowField("ring r text");
  } else {
    SetCheck("secondary rings check", false);
    DisableTextField("ring a text");
    DisableTextField("ring r text");
  }
}

// Only the availability of the two fields follows the flag; their record values stay as they are.
void CSkyFogEditor::ShowPhase() {
  if (working_.moonPhase) {
    ShowField("phase e text");
    ShowField("phase s text");
  } else {
    DisableTextField("phase e text");
    DisableTextField("phase s text");
  }
}

// Checks with a record flag of their own are set directly, while the controls that depend on one
// go through ShowIllusion, ShowRings and ShowPhase, which the press handler shares.
void CSkyFogEditor::RefreshSunMoon() {
  moon_.BuildRamp(working_.moonPhaseHardness);
  DrawMoon();
  SetCheck("illusion check", working_.growAtHorizon);
  SetCheck("rings check", working_.rings);
  SetCheck("phase check", working_.moonPhase);
  SetCheck("disable check", working_.sunDisabled);
  SetCheck("link to view check", working_.sunFromCamera);
  SetCheck("stars check", working_.stars);
  SetCheck("comets check", working_.comets);
  ShowIllusion();
  ShowRings();
  SetCheck("moon image check", working_.moonPicture);
  ShowPhase();
  for (const char* name : {"position x text", "position y text", "position z text", "shadow text"})
    ShowField(name);
}

// A press flips the record flag first and then redraws whatever depends on it, since the Show
// methods read the record. A null name matches no branch.
void CSkyFogEditor::HandleSunMoonTab(const char* name) {
  auto is = [name](const char* wanted) { return name && std::strcmp(name, wanted) == 0; };
  if (is("illusion check")) {
    SetCheck(name, ToggleSkyFlag(working_.growAtHorizon));
    ShowIllusion();
  } else if (is("rings check")) {
    SetCheck(name, ToggleSkyFlag(working_.rings));
    ShowRings();
  } else if (is("secondary rings check")) {
    // Ignored while the rings are off, so that a press on the blank check cannot change the choice
    // kept in the record.
    if (working_.rings) SetCheck(name, ToggleSkyFlag(working_.outerRings));
  } else if (is("moon image check")) {
    SetCheck(name, ToggleSkyFlag(working_.moonPicture));
    DrawMoon();
  } else if (is("phase check")) {
    SetCheck(name, ToggleSkyFlag(working_.moonPhase));
    ShowPhase();
    DrawMoon();
  } else if (is("disable check")) {
    SetCheck(name, ToggleSkyFlag(working_.sunDisabled));
  } else if (is("link to view check")) {
    SetCheck(name, ToggleSkyFlag(working_.sunFromCamera));
  } else if (is("stars check")) {
    SetCheck(name, ToggleSkyFlag(working_.stars));
  } else if (is("comets check")) {
    SetCheck(name, ToggleSkyFlag(working_.comets));
  }
}

// --- clouds -------------------------------------------------------------------------------------

void CSkyFogEditor::RefreshClouds() {
  // The two arrows act as a radio pair: exactly one matches selectedCloud_, which holds 0 for
  // stratus or 1 for cumulus.
  SetCheck("cloud arrow stratus", selectedCloud_ == 0);
  SetCheck("cloud arrow cumulus", selectedCloud_ == 1);
  SetCheck("cloud check stratus", working_.stratus);
  SetCheck("cloud check cumulus", working_.cumulus);
  SetCheck("cloud check shadows", working_.cloudShadows);
  SetCheck("cloud check link", working_.cloudsFollowCamera);
  SetCheck("cloud check fixed", working_.fixedCloudDepth);
  // The fields come from the shared table, so a new clouds entry in kSkyFogFields is refreshed
  // without a change here.
  for (const SkyFogField& entry : kSkyFogFields)
    if (entry.tab == 2) ShowField(entry.name);
  for (int32_t layer = 0; layer < kCloudLayers; ++layer) RefreshCloudColors(layer);
  SizeWindBars();
  PlaceWindKnobAt(working_.windDirection);
}

// Measures the bar as it is now, already cut by SizeWindBars, not its full length. The -1 for a
// missing bar keeps it apart from a bar at value 0, whose width is 0.
int32_t CSkyFogEditor::WindBarWidth(bool turbulence) const {
  const CElement* bar = FindInTabs(turbulence ? "cloud dir turbulence" : "cloud dir speed");
  return bar ? bar->Location().right - bar->Location().left : -1;
}

// Each bar is cut from its stored full rectangle and not from its present location; otherwise
// every call would shrink it further. With a full width of 200, a value of 25 puts the right edge
// 50 past the left one, and 100 restores the full width.
void CSkyFogEditor::SizeWindBars() {
  const struct {
    const char* name;
    QRect full;
    int32_t value;
  } bars[] = {{"cloud dir speed", speedBar_, working_.windSpeed},
              {"cloud dir turbulence", turbulenceBar_, working_.windTurbulence}};
  for (const auto& b : bars) {
    CElement* bar = FindInTabs(b.name);
    if (!bar) continue;
    QRect cut = b.full;
    cut.right = cut.left + int32_t(float(b.full.right - b.full.left) * float(b.value) * 0.01f);
    bar->SetLocation(cut, Visible());
  }
  if (Visible() && Root()) Root()->Invalidated();
}

// Sets a layer's three chips from its copy's colour map. A layer without a copy is treated like
// one without a colour map, and its chips are hidden.
void CSkyFogEditor::RefreshCloudColors(int32_t layer) {
  const C3dTexture* copy = clouds_[size_t(layer)].get();
  const CTxtColorMap* map = copy ? &copy->TextureData().colorMap : nullptr;
  const uint32_t colours[3] = {map ? map->colorA : 0, map ? map->colorB : 0, map ? map->colorC : 0};
  for (int32_t i = 0; i < 3; ++i) {
    const std::string name = "cloud color " + std::to_string(i) + (layer == 0 ? " stratus" : " cumulus");
    CImElement* chip = Check(name.c_str());
    if (!chip) continue;
    // A texture without a colour map hides its chips.
    if (!map || map->kind == 0) {
      chip->Hide(Visible());
      continue;
    }
    // The chip's value carries the plain 24-bit colour, while its picture needs full alpha: a
    // colour of 0x336699 fills the picture with 0xFF336699.
    chip->SetValue(0, colours[i] & 0xFFFFFF);
    CImage filled(*chip->Image());
    if (!filled.IsValid()) continue;
    filled.SetIVs(0xFF000000u | (colours[i] & 0xFFFFFF));
    chip->SetImage(filled, false);
    chip->Show(Visible());
  }
}

// Finds the layer and colour slot by rebuilding each chip name and comparing it: "cloud color 2
// cumulus" leads to layer 1 and colorC. The names must be built just as in RefreshCloudColors, or
// chips would be shown but never matched here. A name that matches no chip changes nothing.
void CSkyFogEditor::ChipColour(const char* name, uint32_t colour) {
  if (!name) return;
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t layer = 0; layer < kCloudLayers; ++layer) {
      const std::string chip = "cloud color " + std::to_string(i) + (layer == 0 ? " stratus" : " cumulus");
      if (chip != name) continue;
      // Either layer, whatever the selection.
      C3dTexture* copy = clouds_[size_t(layer)].get();
      edited_[size_t(layer)] = true;
      if (CImElement* element = Check(name)) element->SetValue(0, colour & 0xFFFFFF);
      if (!copy) return;
      CTxtColorMap& map = copy->TextureData().colorMap;
      uint32_t* slots[3] = {&map.colorA, &map.colorB, &map.colorC};
      *slots[i] = colour & 0xFFFFFF;
      // The texture is prepared before the preview restarts, so that the slices draw from the
      // changed record.
      copy->Prepare(true);
      RestartCloudPreview(layer);
      // One slice is drawn at once, so the new colour starts to show before the next heartbeat,
      // which carries on with the remaining rows.
      RenderCloudPreviewSlice(layer);
      return;
    }
}

// The common path for the buttons that alter the selected cloud's record. The change runs once,
// before this returns, and must come before Prepare, as the step functions leave preparing to
// their caller. The chips are refreshed too, because a change such as randomizing may touch the
// colour map.
void CSkyFogEditor::ChangeSelectedCloud(const std::function<void(C3dTexture&)>& change) {
  C3dTexture* copy = clouds_[size_t(selectedCloud_)].get();
  edited_[size_t(selectedCloud_)] = true;
  if (!copy) return;
  change(*copy);
  copy->Prepare(true);
  RestartCloudPreview(selectedCloud_);
  RefreshCloudColors(selectedCloud_);
}

// Takes the selected layer afresh from the sky; its preview and chips still show the discarded
// edits until the two calls after it.
void CSkyFogEditor::ResetCloud() {
  CopyCloudFromSky(selectedCloud_);
  RestartCloudPreview(selectedCloud_);
  RefreshCloudColors(selectedCloud_);
}

// Presses fall into three groups: flags kept in working_, the choice of layer, and changes to the
// selected cloud's texture copy. The last group does not touch working_, so a maintainer must look
// in clouds_ for its effect.
void CSkyFogEditor::HandleCloudsTab(const char* name) {
  auto is = [name](const char* wanted) { return name && std::strcmp(name, wanted) == 0; };
  if (is("cloud check stratus")) {
    SetCheck(name, ToggleSkyFlag(working_.stratus));
  } else if (is("cloud check cumulus")) {
    SetCheck(name, ToggleSkyFlag(working_.cumulus));
  } else if (is("cloud check shadows")) {
    SetCheck(name, ToggleSkyFlag(working_.cloudShadows));
  } else if (is("cloud check link")) {
    SetCheck(name, ToggleSkyFlag(working_.cloudsFollowCamera));
  } else if (is("cloud check fixed")) {
    SetCheck(name, ToggleSkyFlag(working_.fixedCloudDepth));
  } else if (is("cloud arrow stratus") || is("cloud arrow cumulus")) {
    // Selecting a layer redraws no preview, as both are on show; it only decides which copy the
    // step, randomize, reset and editor buttons act on.
    selectedCloud_ = is("cloud arrow cumulus") ? 1 : 0;
    SetCheck("cloud arrow stratus", selectedCloud_ == 0);
    SetCheck("cloud arrow cumulus", selectedCloud_ == 1);
  } else if (is("cloud plus turbulence") || is("cloud minus turbulence")) {
    const bool up = is("cloud plus turbulence");
    ChangeSelectedCloud([up](C3dTexture& t) { StepTurbulence(t.TextureData(), up); });
  } else if (is("cloud plus complexity") || is("cloud minus complexity")) {
    const bool up = is("cloud plus complexity");
    ChangeSelectedCloud([up](C3dTexture& t) { StepComplexity(t.TextureData(), up); });
  } else if (is("cloud randomize")) {
    ChangeSelectedCloud([](C3dTexture& t) { RandomizeTxtData(t.TextureData()); });
  } else if (is("cloud reset")) {
    ResetCloud();
  } else if (is("cloud editor")) {
    EditCloud();
  } else if (is("cloud dir active")) {
    // The dial stops the wind.
    working_.windSpeed = working_.windTurbulence = 0;
    // Both fields and both bars are drawn from the record, so they are brought up to date after it
    // is zeroed.
    ShowField("cloud text turbulence");
    ShowField("cloud text speed");
    SizeWindBars();
  }
}

// --- atmosphere ---------------------------------------------------------------------------------

void CSkyFogEditor::ShowRainbows() {
  // As with the rings, secondaryBow keeps its value in the record while its check is shown off.
  if (working_.rainbow) {
    ShowField("atmos text radius");
    ShowField("atmos text opacity");
    SetCheck("atmos check secondary", working_.secondaryBow);
  } else {
    DisableTextField("atmos text radius");
    DisableTextField("atmos text opacity");
    SetCheck("atmos check secondary", false);
  }
}

// Goes by the group's check and not by the record, so callers must set that check first. The two
// flags are left alone when the group goes off, so switching it on again in the same session
// restores the last choice; rough is the choice if neither was set.
void CSkyFogEditor::ShowVolumetric() {
  if (CheckOn("atmos check vol")) {
    // A group switched on always has a choice.
    if (!working_.visibleAir500 && !working_.visibleAir1000) working_.visibleAir500 = 1;
    SetCheck("atmos check vol fine", working_.visibleAir1000);
    SetCheck("atmos check vol rough", working_.visibleAir500);
    ShowField("atmos text density");
  } else {
    SetCheck("atmos check vol fine", false);
    SetCheck("atmos check vol rough", false);
    DisableTextField("atmos text density");
  }
}

// Works like ShowVolumetric, with fog as the first choice, except that fog and haze are
// independent and may both be on.
void CSkyFogEditor::ShowBlend() {
  if (CheckOn("atmos check blend")) {
    if (!working_.fogTakesLight && !working_.hazeTakesLight) working_.fogTakesLight = 1;
    SetCheck("atmos check fog", working_.fogTakesLight);
    SetCheck("atmos check haze", working_.hazeTakesLight);
    ShowField("atmos text color");
    ShowField("atmos text luminance");
  } else {
    SetCheck("atmos check fog", false);
    SetCheck("atmos check haze", false);
    DisableTextField("atmos text color");
    DisableTextField("atmos text luminance");
  }
}

void CSkyFogEditor::RefreshAtmosphere() {
  SetCheck("atmos check rainbows", working_.rainbow);
  // The two group checks have no flag of their own and are derived from their members. They must
  // be set before ShowVolumetric and ShowBlend, which read them back through CheckOn.
  SetCheck("atmos check vol", working_.visibleAir500 || working_.visibleAir1000);
  SetCheck("atmos check blend", working_.hazeTakesLight || working_.fogTakesLight);
  ShowRainbows();
  ShowVolumetric();
  ShowBlend();
  for (const char* name : {"atmos text fog", "atmos text height", "atmos text haze"}) ShowField(name);
}

void CSkyFogEditor::HandleAtmosphereTab(const char* name) {
  auto is = [name](const char* wanted) { return name && std::strcmp(name, wanted) == 0; };
  if (is("atmos check rainbows")) {
    SetCheck(name, ToggleSkyFlag(working_.rainbow));
    ShowRainbows();
  } else if (is("atmos check secondary")) {
    // Like the secondary rings, the secondary bow can change only while its parent is on.
    if (working_.rainbow) SetCheck(name, ToggleSkyFlag(working_.secondaryBow));
  } else if (is("atmos check vol")) {
    // With no record flag to flip, the check itself holds the group's state, and ShowVolumetric
    // then reads it.
    SetCheck(name, !CheckOn(name));
    ShowVolumetric();
  } else if (is("atmos check vol fine") || is("atmos check vol rough")) {
    // Fine and rough exclude each other, so a press sets both flags outright instead of toggling:
    // pressing the one already chosen leaves it chosen.
    if (!CheckOn("atmos check vol")) return;
    const bool fine = is("atmos check vol fine");
    working_.visibleAir1000 = fine ? 1 : 0;
    working_.visibleAir500 = fine ? 0 : 1;
    SetCheck("atmos check vol fine", fine);
    SetCheck("atmos check vol rough", !fine);
  } else if (is("atmos check blend")) {
    SetCheck(name, !CheckOn(name));
    ShowBlend();
  } else if (is("atmos check fog")) {
    if (CheckOn("atmos check blend")) SetCheck(name, ToggleSkyFlag(working_.fogTakesLight));
  } else if (is("atmos check haze")) {
    if (CheckOn("atmos check blend")) SetCheck(name, ToggleSkyFlag(working_.hazeTakesLight));
  }
}
