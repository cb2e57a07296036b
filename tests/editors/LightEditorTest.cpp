// The light editor over small scenes of cone lights and a sun: what the controls write, what
// cancel and "ok" leave, and the gel replies of the library and the picture textures editor.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "editors/CLightEditor.h"
#include "materials/C3dCImage.h"
#include "objects/C3dConeLight.h"
#include "objects/C3dSphereLight.h"
#include "objects/C3dSunLight.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTimeContext.h"

namespace {

// A library and a picture editor that answer what the test put there.
class GelPeers : public CEditorPeers {
 public:
  int32_t OpenGelLibrary(C3dBaseMaterial* edited, uint8_t*) override {
    ++libraryOpened;
    libraryGivenAMaterial = edited != nullptr;
    return 0;
  }
  C3dBaseMaterial* GelLibraryMaterial() override { return material; }
  void RequestPicture(const char* requester) override {
    ++picturesOpened;
    pictureRequester = requester ? requester : "";
  }
  C3dCImage* CurrentPicture() override { return picture; }
  C3dBaseMaterial* material = nullptr;
  C3dCImage* picture = nullptr;
  int libraryOpened = 0, picturesOpened = 0;
  bool libraryGivenAMaterial = false;
  std::string pictureRequester;
};

struct ConeSpec {
  double intensity;
  CRGBColor colour;
};

class LightEditorProgram : public EditorProgram {
 public:
  CLightEditor* Editor() { return Dialog<CLightEditor>(kWordLightEditor); }

  C3dLight* AddLight(CDocWindow& w, C3dObject* made) {
    auto* light = dynamic_cast<C3dLight*>(made);
    if (!light || w.Model().Elements().Add(light) != 0) return nullptr;
    w.RebuildObjectLists(true);
    w.Selection().Add(light, false);
    return light;
  }
  // Cones of the given settings and a sun, all selected; the editor opened on them.
  std::vector<C3dLight*> OpenOn(CDocWindow& w, const std::vector<ConeSpec>& cones) {
    w.Selection().Clear();
    std::vector<C3dLight*> lights;
    for (const ConeSpec& spec : cones) {
      C3dLight* cone = AddLight(w, C3dConeLight::Create());
      cone->SetIntensity(spec.intensity);
      cone->SetColor(spec.colour);
      cone->SetMaterial(C3dBaseMaterial::Create());
      lights.push_back(cone);
    }
    sun = AddLight(w, C3dSunLight::Create());
    sunBefore = std::make_unique<Snapshot>(*sun);
    CElementMessage m(CElementMessage::kUsed, "edit light", nullptr, "doc window",
                      CElementMessage::kBroadcast);
    appl.Controller().Function().Broadcast(m);
    return lights;
  }
  // A kind-2 or kind-3 message of a control, as its press procedure sends it.
  void Send(const char* name, int32_t kind, intptr_t value) {
    CElementMessage m(kind, name, nullptr, CLightEditor::kCanvasName, 0);
    m.data[0] = value;
    Editor()->HandleElementMessage(m);
  }
  void Reply(const char* group, int32_t answer) {
    CElementMessage m(CElementMessage::kUsed, CLightEditor::kCanvasName, nullptr, group, 0);
    m.SetAnswerFlag(answer);
    Editor()->HandleElementMessage(m);
  }

  struct Snapshot {
    explicit Snapshot(const C3dLight& l)
        : intensity(l.Intensity()),
          colour(l.Color()),
          flags(l.RenderFlags()),
          materialFlags(l.Material() ? l.Material()->Flags() : 0) {}
    double intensity;
    CRGBColor colour;
    uint32_t flags, materialFlags;
  };
  C3dLight* sun = nullptr;
  std::unique_ptr<Snapshot> sunBefore;
};

void ExpectSunUntouched(LightEditorProgram& p) {
  LightEditorProgram::Snapshot now(*p.sun);
  EXPECT_EQ(now.intensity, p.sunBefore->intensity);
  EXPECT_EQ(now.flags, p.sunBefore->flags);
}

TEST(LightEditor, ReadsTheFirstConeAndWritesOnlyTheCones) {
  LightEditorProgram p;
  std::vector<double> after;
  int32_t shown = -1;
  size_t edited = 0;
  p.RunEditors([&](CDocWindow& w) {
    auto cones = p.OpenOn(w, {{4.0, {1, 1, 1}}, {2.0, {1, 1, 1}}});
    CLightEditor* e = p.Editor();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->Visible());
    edited = e->EditedLights().size();
    shown = e->Settings().intensity;
    p.Send("light intensity", 2, 100);
    for (C3dLight* c : cones) after.push_back(c->Intensity());
    ExpectSunUntouched(p);
    p.Send("ok", CElementMessage::kUsed, 0);
  });
  EXPECT_EQ(edited, 2u);
  EXPECT_EQ(shown, 20);
  EXPECT_EQ(after, (std::vector<double>{20.0, 20.0}));
}

// An intensity drag over two lights of different colours keeps both colours; a colour change
// reaches both.
TEST(LightEditor, OnlyTheChangedSettingReachesEveryLight) {
  LightEditorProgram p;
  CRGBColor first{}, second{}, firstAfterColour{}, secondAfterColour{};
  double secondIntensity = 0;
  p.RunEditors([&](CDocWindow& w) {
    auto cones = p.OpenOn(w, {{1.0, {1, 0, 0}}, {3.0, {0, 0, 1}}});
    p.Send("light intensity", 2, 30);
    first = cones[0]->Color();
    second = cones[1]->Color();
    secondIntensity = cones[1]->Intensity();
    p.Send("light color", 3, 0x00FF00);
    firstAfterColour = cones[0]->Color();
    secondAfterColour = cones[1]->Color();
    p.Send("cancel", CElementMessage::kUsed, 0);
  });
  EXPECT_FLOAT_EQ(first.r, 1.0f);
  EXPECT_FLOAT_EQ(first.b, 0.0f);
  EXPECT_FLOAT_EQ(second.r, 0.0f);
  EXPECT_FLOAT_EQ(second.b, 1.0f);
  EXPECT_DOUBLE_EQ(secondIntensity, 6.0);
  for (const CRGBColor& c : {firstAfterColour, secondAfterColour}) {
    EXPECT_FLOAT_EQ(c.g, 1.0f);
    EXPECT_FLOAT_EQ(c.r, 0.0f);
  }
}

// Each row: the options chosen in turn, then the gel kind and whether the gel bit is set.
TEST(LightEditor, GelOptionsToggleTheGelKindAndBit) {
  struct Row {
    std::vector<FourCC> codes;
    FourCC gel;
    bool bit;
  };
  constexpr FourCC kVol = LightEditorSettings::kVolumeGel, kSurf = LightEditorSettings::kSurfaceGel;
  const std::vector<Row> rows = {
      {{kVol}, kVol, true},
      {{kVol, kVol}, 0, false},
      {{kSurf}, kSurf, true},
      {{kVol, kSurf}, kSurf, true},
  };
  for (const Row& row : rows) {
    LightEditorProgram p;
    FourCC gel = 1;
    uint32_t flags = 0, materialFlags = 0;
    p.RunEditors([&](CDocWindow& w) {
      auto cones = p.OpenOn(w, {{1.0, {1, 1, 1}}});
      for (FourCC code : row.codes) p.Editor()->ChooseOption(code);
      gel = p.Editor()->Settings().gel;
      flags = cones[0]->RenderFlags();
      materialFlags = cones[0]->Material() ? cones[0]->Material()->Flags() : 0;
      p.Send("cancel", CElementMessage::kUsed, 0);
    });
    EXPECT_EQ(gel, row.gel) << row.codes.size();
    EXPECT_EQ((flags & LightEditorSettings::kGelOn) != 0, row.bit);
    if (row.gel == LightEditorSettings::kVolumeGel) {
      EXPECT_EQ(materialFlags & 0x2400u, 0x2400u);
    }
    if (row.gel == LightEditorSettings::kSurfaceGel) {
      EXPECT_EQ(materialFlags & 0x704u, 0x4u);
    }
  }
}

TEST(LightEditor, CancelRestoresEveryLightAndItsMaterial) {
  LightEditorProgram p;
  std::vector<LightEditorProgram::Snapshot> before, after;
  p.RunEditors([&](CDocWindow& w) {
    auto cones = p.OpenOn(w, {{1.0, {1, 0, 0}}, {2.0, {0, 1, 0}}});
    for (C3dLight* c : cones) before.emplace_back(*c);
    p.Send("light intensity", 2, 77);
    p.Send("light color", 3, 0x123456);
    p.Editor()->ChooseOption(MakeFourCC("voll"));
    p.Editor()->ChooseOption(MakeFourCC("disa"));
    p.Editor()->ChooseOption(MakeFourCC("sqrf"));
    p.Send("cancel", CElementMessage::kUsed, 0);
    for (C3dLight* c : cones) after.emplace_back(*c);
  });
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].intensity, before[i].intensity);
    EXPECT_EQ(after[i].colour.r, before[i].colour.r);
    EXPECT_EQ(after[i].colour.g, before[i].colour.g);
    EXPECT_EQ(after[i].flags, before[i].flags);
    EXPECT_EQ(after[i].materialFlags, before[i].materialFlags);
  }
}

TEST(LightEditor, AutoKeyWithOnlyTheColourChangedKeysTheColourOfEachLight) {
  LightEditorProgram p;
  std::vector<bool> colourKeys, intensityKeys;
  p.RunEditors([&](CDocWindow& w) {
    w.Model().Clock().autoKey = true;
    auto cones = p.OpenOn(w, {{1.0, {1, 0, 0}}, {2.0, {0, 1, 0}}});
    const double now = w.Model().Clock().documentTime;
    p.Send("light color", 3, 0x0000FF);
    p.Send("ok", CElementMessage::kUsed, 0);
    for (C3dLight* c : cones) {
      CAnimTrack* colour = c->Tracks().GetTrack(C3dLight::kParamColor);
      CAnimTrack* intensity = c->Tracks().GetTrack(C3dLight::kParamIntensity);
      colourKeys.push_back(colour && colour->HasKeyAt(now));
      intensityKeys.push_back(intensity && intensity->HasKeyAt(now));
    }
  });
  EXPECT_EQ(colourKeys, (std::vector<bool>{true, true}));
  EXPECT_EQ(intensityKeys, (std::vector<bool>{false, false}));
}

// What a light shows at 0 s and 3 s, and whether its intensity is keyed at each time.
struct LightAtTimes {
  double at0 = -1, at3 = -1;
  bool keyAt0 = false, keyAt3 = false;
};

// A light never keyed (intensity 1), brightened to 10 at 3 s with auto-key: the light after
// "ok", after Undo and after Redo.
struct LaterKeyRun {
  LightAtTimes afterOk, afterUndo, afterRedo;
};

LaterKeyRun BrightenAtThreeSecondsThenUndoAndRedo() {
  LightEditorProgram p;
  LaterKeyRun run;
  p.RunEditors([&](CDocWindow& w) {
    CTimeContext& clock = w.Model().Clock();
    clock.autoKey = true;
    clock.SetDuration(3.0, false);
    w.SetTime(3.0);
    auto cones = p.OpenOn(w, {{1.0, {1, 1, 1}}});
    C3dLight* cone = cones[0];
    p.Send("light intensity", 2, 50);
    p.Send("ok", CElementMessage::kUsed, 0);
    auto look = [&](LightAtTimes& seen) {
      w.SetTime(0.0);
      seen.at0 = cone->Intensity();
      w.SetTime(3.0);
      seen.at3 = cone->Intensity();
      CAnimTrack* track = cone->Tracks().GetTrack(C3dLight::kParamIntensity);
      seen.keyAt0 = track && track->HasKeyAt(0.0);
      seen.keyAt3 = track && track->HasKeyAt(3.0);
    };
    look(run.afterOk);
    w.EditCommand(MakeFourCC("undo"));
    look(run.afterUndo);
    w.EditCommand(MakeFourCC("undo"));
    look(run.afterRedo);
  });
  return run;
}

TEST(LightEditor, AutoKeyAtALaterTimeKeepsTheEarlierState) {
  const LightAtTimes seen = BrightenAtThreeSecondsThenUndoAndRedo().afterOk;
  EXPECT_DOUBLE_EQ(seen.at0, 1.0);
  EXPECT_DOUBLE_EQ(seen.at3, 10.0);
  EXPECT_TRUE(seen.keyAt0);
  EXPECT_TRUE(seen.keyAt3);
}

TEST(LightEditor, UndoOfAnAutoKeyedEditBringsBackTheLightAndItsKeys) {
  const LaterKeyRun run = BrightenAtThreeSecondsThenUndoAndRedo();
  EXPECT_DOUBLE_EQ(run.afterUndo.at0, 1.0);
  EXPECT_DOUBLE_EQ(run.afterUndo.at3, 1.0);
  EXPECT_FALSE(run.afterUndo.keyAt0);
  EXPECT_FALSE(run.afterUndo.keyAt3);
  EXPECT_DOUBLE_EQ(run.afterRedo.at3, 10.0);
  EXPECT_TRUE(run.afterRedo.keyAt3);
}

// A light whose intensity is already keyed at 0 s keeps that key when it is changed at 3 s.
TEST(LightEditor, AutoKeyAtALaterTimeLeavesAnEarlierKeyAlone) {
  LightEditorProgram p;
  double at0 = -1, at3 = -1;
  int32_t keys = 0;
  p.RunEditors([&](CDocWindow& w) {
    CTimeContext& clock = w.Model().Clock();
    clock.autoKey = true;
    clock.SetDuration(3.0, false);
    w.SetTime(0.0);
    auto cones = p.OpenOn(w, {{2.0, {1, 1, 1}}});
    C3dLight* cone = cones[0];
    bool changed = false;
    ASSERT_EQ(cone->SetKey(0.0, changed, C3dLight::kParamIntensity), 0);
    p.Send("cancel", CElementMessage::kUsed, 0);
    w.SetTime(3.0);
    CElementMessage m(CElementMessage::kUsed, "edit light", nullptr, "doc window",
                      CElementMessage::kBroadcast);
    p.appl.Controller().Function().Broadcast(m);
    p.Send("light intensity", 2, 20);
    p.Send("ok", CElementMessage::kUsed, 0);
    w.SetTime(0.0);
    at0 = cone->Intensity();
    w.SetTime(3.0);
    at3 = cone->Intensity();
    if (CAnimTrack* track = cone->Tracks().GetTrack(C3dLight::kParamIntensity)) keys = track->KeyCount();
  });
  EXPECT_DOUBLE_EQ(at0, 2.0);
  EXPECT_DOUBLE_EQ(at3, 4.0);
  EXPECT_EQ(keys, 2);
}

// The scene preview of a spotlight above the ground, rendered to the end: summed brightness of
// its pixels.
int64_t ScenePreviewBrightness(CLightEditor& e) {
  e.RenderPreview();
  for (int i = 0; i < 10000 && e.PreviewPending(); ++i) e.RenderPreview();
  const CImage* picture = e.Preview().Picture();
  int64_t sum = 0;
  for (int32_t y = 0; picture && y < picture->Height(); ++y)
    for (int32_t x = 0; x < picture->Width(); ++x) {
      const uint32_t w = picture->Pixel(x, y);
      sum += ((w >> 16) & 0xFF) + ((w >> 8) & 0xFF) + (w & 0xFF);
    }
  return sum;
}

// The scene preview with a dark radial light edited far off and, when asked, another radial light
// of the document, not edited, just above the ground in the middle: its brightness.
int64_t ScenePreviewWithALightInTheMiddle(bool lightInTheMiddle) {
  LightEditorProgram p;
  int64_t brightness = -1;
  p.RunEditors([&](CDocWindow& w) {
    w.Selection().Clear();
    if (lightInTheMiddle) {
      C3dLight* middle = p.AddLight(w, C3dSphereLight::Create());
      ASSERT_NE(middle, nullptr);
      middle->SetDefaults();  // a light as the create commands make it
      middle->SetWorldPosition(C3dVector(0.0, 0.5, 0.0));
      middle->SetIntensity(20.0);
      w.Selection().Clear();
    }
    C3dLight* edited = p.AddLight(w, C3dSphereLight::Create());
    ASSERT_NE(edited, nullptr);
    edited->SetDefaults();
    edited->SetWorldPosition(C3dVector(40.0, 0.5, 40.0));
    CElementMessage m(CElementMessage::kUsed, "edit light", nullptr, "doc window",
                      CElementMessage::kBroadcast);
    p.appl.Controller().Function().Broadcast(m);
    CLightEditor* e = p.Editor();
    ASSERT_TRUE(e && e->Visible());
    ASSERT_EQ(e->EditedLights().size(), 1u);
    e->ChooseOption(CLightEditor::kScenePreviewCode);
    p.Send("light intensity", 2, 0);
    brightness = ScenePreviewBrightness(*e);
    EXPECT_FALSE(e->PreviewPending());
    e->ChooseOption(CLightEditor::kNeutralPreviewCode);
    p.Send("cancel", CElementMessage::kUsed, 0);
  });
  return brightness;
}

// The scene preview shows the document lit by its own lights, not only by the sun.
TEST(LightEditor, ScenePreviewShowsTheDocumentsLights) {
  const int64_t without = ScenePreviewWithALightInTheMiddle(false);
  const int64_t with = ScenePreviewWithALightInTheMiddle(true);
  ASSERT_GT(without, 0);
  EXPECT_GT(with, without + without / 50) << "without the light in the middle " << without;
}

// While a dial is dragged its value shows on that dial's row, so that it reads as its value.
TEST(LightEditor, TheDraggedDialsValueShowsBesideThatDial) {
  for (const char* dial : {"light softness", "light intensity"}) {
    LightEditorProgram p;
    QRect status{}, dragged{};
    bool shown = false;
    p.RunEditors([&](CDocWindow& w) {
      p.OpenOn(w, {{1.0, {1, 1, 1}}});
      p.Send(dial, 2, 35);
      CElement* text = FindSubElement(p.Editor()->Root(), "status text");
      CElement* control = FindSubElement(p.Editor()->Root(), dial);
      ASSERT_TRUE(text && control);
      shown = text->IsShown();
      status = text->Location();
      dragged = control->Location();
      p.Send("cancel", CElementMessage::kUsed, 0);
    });
    EXPECT_TRUE(shown) << dial;
    EXPECT_EQ(status.top, dragged.top) << dial;
    EXPECT_GE(status.left, dragged.right) << dial;
  }
}

// Radial lights have no softness: for them alone the softness dial stays at 0 under a drag; with a
// spotlight among them it moves.
TEST(LightEditor, TheSoftnessDialMovesOnlyForLightsWithASoftness) {
  const struct {
    bool withSpot;
    int32_t softness;
  } rows[] = {{false, 0}, {true, 40}};
  for (const auto& row : rows) {
    LightEditorProgram p;
    int32_t softness = -1;
    double dial = -1;
    bool statusShown = true;
    p.RunEditors([&](CDocWindow& w) {
      w.Selection().Clear();
      if (row.withSpot) p.AddLight(w, C3dConeLight::Create());
      ASSERT_NE(p.AddLight(w, C3dSphereLight::Create()), nullptr);
      CElementMessage m(CElementMessage::kUsed, "edit light", nullptr, "doc window",
                        CElementMessage::kBroadcast);
      p.appl.Controller().Function().Broadcast(m);
      ASSERT_TRUE(p.Editor() && p.Editor()->Visible());
      p.Send("light softness", 2, 40);
      softness = p.Editor()->Settings().softness;
      CElement* control = FindSubElement(p.Editor()->Root(), "light softness");
      CElement* status = FindSubElement(p.Editor()->Root(), "status text");
      ASSERT_TRUE(control && status);
      dial = control->Value(0);
      statusShown = status->IsShown();
      p.Send("cancel", CElementMessage::kUsed, 0);
    });
    EXPECT_EQ(softness, row.softness) << row.withSpot;
    EXPECT_EQ(dial, double(row.softness)) << row.withSpot;
    EXPECT_EQ(statusShown, row.withSpot);
  }
}

// A drag on the intensity dial: 1 pixel changes nothing, 3 pixels one step.
TEST(LightEditor, DialStepsEveryTwoPixels) {
  for (const auto& row : std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {3, 1}, {-3, -1}, {8, 4}}) {
    const int32_t pixels = row.first, step = row.second;
    LightEditorProgram p;
    int32_t before = -1, after = -1;
    p.RunEditors(
        [&](CDocWindow& w) {
          p.OpenOn(w, {{4.0, {1, 1, 1}}});
          before = p.Editor()->Settings().intensity;
          CScriptDriver s = p.Script();
          s.PressAt(*p.Editor(), "light intensity")
              .WaitMs(20)
              .MoveBy(pixels, 0)
              .WaitMs(20)
              .Release()
              .WaitMs(30)
              .Then([&](CConsole&) { after = p.Editor()->Settings().intensity; });
        },
        800);
    EXPECT_EQ(after - before, step) << pixels << " pixels";
  }
}

// The library's "ok" gives its material as a gel; a cancelled reply only restarts the preview.
// A picture reply makes a gel textured from tray A in the diffuse colour and transparency.
TEST(LightEditor, GelRepliesApplyTheLibraryMaterialOrThePicture) {
  LightEditorProgram p;
  GelPeers peers;
  uint32_t libraryFlags = 0, cancelledFlags = 0;
  bool diffuseTextured = false, transTextured = false;
  uint32_t diffuseDriver = 0;
  p.RunEditors([&](CDocWindow& w) {
    auto cones = p.OpenOn(w, {{1.0, {1, 1, 1}}});
    p.Editor()->SetPeers(&peers);
    std::unique_ptr<C3dBaseMaterial> chosen(C3dBaseMaterial::Create());
    chosen->SetFlags(0x8000, true);
    peers.material = chosen.get();
    // The buttons bring up the library (with no material of its own) and the picture editor.
    p.Send("texture gels", CElementMessage::kUsed, 0);
    p.Send("picttextures", CElementMessage::kUsed, 0);
    p.Reply(CLightEditor::kLibraryGroup, 1);
    cancelledFlags = cones[0]->Material() ? cones[0]->Material()->Flags() : 0;
    p.Reply(CLightEditor::kLibraryGroup, 0);
    libraryFlags = cones[0]->Material() ? cones[0]->Material()->Flags() : 0;
    // The document's picture list holds its use.
    auto* picture = new C3dCImage;
    picture->AddUse();
    picture->Create(8, 8);
    peers.picture = picture;
    p.Reply(CLightEditor::kPicturesGroup, 0);
    if (C3dBaseMaterial* m = cones[0]->Material()) {
      diffuseTextured = m->GetChannelTexture(C3dBaseMaterial::kDiffuseColor, 0) != nullptr;
      transTextured = m->GetChannelTexture(C3dBaseMaterial::kTrans, 0) != nullptr;
      diffuseDriver = m->Channel(C3dBaseMaterial::kDiffuseColor).driver & CMatChannel::kTrayBits;
    }
    p.Send("cancel", CElementMessage::kUsed, 0);
    peers.material = nullptr;
    peers.picture = nullptr;
    C3dCImage::DropUse(picture);
  });
  EXPECT_EQ(peers.libraryOpened, 1);
  EXPECT_FALSE(peers.libraryGivenAMaterial);
  EXPECT_EQ(peers.picturesOpened, 1);
  EXPECT_EQ(peers.pictureRequester, "edit light");
  EXPECT_EQ(cancelledFlags & 0x8000u, 0u);
  EXPECT_EQ(libraryFlags & 0x8000u, 0x8000u);
  EXPECT_TRUE(diffuseTextured);
  EXPECT_TRUE(transTextured);
  EXPECT_EQ(diffuseDriver, 0x10000000u);
}

}  // namespace
