#pragma once
// The program with the sky and fog editor: opened as the sky & fog palette opens it, pressed and
// typed into as its elements and fields are, over a sky with something in every group.
#include <cstdint>

#include "EditorFixture.h"
#include "app/TextEditFocus.h"
#include "app/widgets/CEditField.h"
#include "editors/skyfog/CSkyFogEditor.h"
#include "palettes/CSkyFogPalette.h"

class SkyFogEditorProgram : public EditorProgram {
 public:
  CSkyFogEditor* Editor() { return Dialog<CSkyFogEditor>(kWordSkyFogEditor); }
  CSkyFogPalette* Palette() { return Dialog<CSkyFogPalette>(kWordSkyFogPalette); }
  // What the palette sends for its "edit sky&fog".
  void OpenFromPalette() {
    CElementMessage m(CElementMessage::kUsed, "edit sky&fog", nullptr, CSkyFogPalette::kCanvasName,
                      CElementMessage::kBroadcast);
    appl.Controller().Function().Broadcast(m);
  }
  // A press of a tab, check or button of the editor, as its element sends it.
  void Press(const char* name) {
    CElementMessage m(CElementMessage::kUsed, name, nullptr, CSkyFogEditor::kCanvasName, 0);
    Editor()->HandleElementMessage(m);
  }
  CEditField* Field(const char* name) { return ElementEditField(Editor()->FindInTabs(name)); }
  // Clicks into the field, selects its text and types the new one.
  void Type(CScriptDriver& s, const char* name, const char* text) {
    s.PressAt(*Editor(), name).Release().WaitMs(20).Then([this, name](CConsole&) {
      Field(name)->SetSelection(0, CEditField::kSelectAll);
    });
    for (const char* c = text; *c; ++c) {
      const int32_t vk = *c == '.' ? 190 : *c == '-' ? 189 : int32_t(*c);
      s.Key(vk, uint32_t(*c)).WaitMs(5);
    }
  }
  // A sky whose every group has something to keep: written into the document first.
  void MakeBusySky() {
    SkyFogSettings& r = Palette()->Record();
    r.growAtHorizon = 1, r.illuminationScale = 40;
    r.rings = 1, r.outerRings = 1, r.ringIntensity = 30, r.ringWidth = 20;
    r.moonPhase = 1, r.moonPhaseAngle = 120, r.moonPhaseTA = 25, r.moonPhaseES = 35, r.moonPhaseHardness = 60;
    r.sunDirection = C3dVector(0.3, 0.5, -0.8);
    r.shadowIntensity = 70, r.hazeIntensity = 12, r.fogIntensity = 8, r.fogHeight = 33;
    r.rainbow = 1, r.rainbowWidth = 50, r.rainbowVisibility = 60, r.airDensity = 45;
    r.visibleAir1000 = 1, r.fogTakesLight = 1, r.linkColourBlend = 20, r.linkValueBlend = 30;
    r.windSpeed = 15, r.windTurbulence = 25, r.cloudAmplitude = -120;
    Palette()->WriteSky(false);
  }
  int32_t Beeps() { return headless->Beeps(); }
  // The desktop centre of an element of the tabs (shown or not).
  QPoint CentreOf(const char* name) {
    CElement* e = Editor()->FindInTabs(name);
    if (!e) return {-1, -1};
    const QRect r = e->PhLocation();
    return Editor()->LocalToQuorlDesktop({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
};
