#pragma once
// The deep texture editor in the headless program, wired as start-up wires it, with a recorder
// first on the bus. The random texture category can be seeded with one known preset, so the first
// opening is predictable; small textures of known content serve as callers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PresetDialogFixture.h"
#include "mateditors/dte/CDeepTextureEditor.h"
#include "materials/C3dTexture.h"
#include "quorl/CEvent.h"
#include "quorl/CTxElement.h"
#include "quorl/CHeadlessBackend.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTrackTable.h"

// Virtual keys the tests hold.
inline constexpr int32_t kDteVkAlt = 0x12, kDteVkCtrl = 0x11, kDteVkZ = 0x5A;

// A texture with `count` components, coloured, each component's outputs set to colour.
inline void FillKnownTexture(CTxtData& d, int32_t count, uint32_t tag) {
  d.componentCount = count;
  d.blendMode[0] = 2;
  d.blendMode[1] = 3;
  d.colorMap = {1, 0, 0x00C02010u + tag, 0x00103080u, 0x0020A040u};
  for (int32_t i = 0; i < 3; ++i) {
    CTxtComponent& c = d.components[i];
    c.outputFlags = kTxtColor;
    c.noise.code = 2 + 4 * (5 + i) + 256 * 3;
    c.noise.frequency[0] = c.noise.frequency[1] = c.noise.frequency[2] = 10.0f + float(i);
    c.colorMap = {2, 0, 0x00FF0000u >> (8 * i), 0x0000FF00u, 0x000000FFu + tag};
  }
}

inline bool SameComponent(const CTxtComponent& a, const CTxtComponent& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Keys over every track of an element.
inline int32_t TotalKeys(C3dAnimElement& element) {
  int32_t keys = 0;
  for (int32_t p = 0; p < element.Tracks().Size(); ++p)
    if (CAnimTrack* track = element.Tracks().GetTrack(p)) keys += track->KeyCount();
  return keys;
}

class DeepTextureProgram : public LibraryProgram {
 public:
  static constexpr const char* kRandomCategory = "Ground Textures.ttnt";

  CDeepTextureEditor* Editor() {
    return dynamic_cast<CDeepTextureEditor*>(appl.Controller().Canvas(kWordDeepTexture));
  }
  // The random category holds one preset of known content (count 2, tag `tag`).
  void SeedRandomPreset(uint32_t tag) {
    RecordingPresetPeer peer;
    peer.preview = CImage(16, 16);
    CPresetCategory category(peer, "", UserPresetFolder());
    category.SetKind(kPresetTexture);
    ASSERT_EQ(category.OpenCategory(kRandomCategory, true, CFile::kPermReadWrite), 0);
    std::unique_ptr<C3dTexture> texture(C3dTexture::Create());
    FillKnownTexture(texture->TextureData(), 2, tag);
    texture->SetName("known");
    peer.name = "known";
    peer.description = "known";
    CPresetCategory::Item item;
    item.texture = texture.get();
    ASSERT_EQ(category.AddPreset(item), kResultHandled);
    ASSERT_EQ(category.CloseCategory(), 0);
  }
  // The desktop centre of an element of the editor.
  QPoint At(const char* name) { return CanvasCentre(*Editor(), name); }
  // The help lines shown as the pointer rests over each of `points` in turn, with the editor open
  // on a known texture and `prepare` done.
  std::vector<std::string> HelpLinesOver(
      const std::function<void(CDeepTextureEditor&)>& prepare,
      const std::function<std::vector<QPoint>(CDeepTextureEditor&)>& points) {
    std::unique_ptr<C3dTexture> caller(C3dTexture::Create());
    FillKnownTexture(caller->TextureData(), 1, 8);
    std::vector<std::string> shown;
    RunWithWindow(
        [&](CDocWindow&) {
          CDeepTextureEditor* editor = Editor();
          ASSERT_EQ(editor->EditTexture(caller.get(), false), 0);
          prepare(*editor);
          CScriptDriver s = Script();
          auto status = [&, editor](CConsole&) { shown.push_back(editor->StatusText()->TxString()); };
          for (const QPoint p : points(*editor)) s.MoveTo(p).WaitMs(120).Then(status);
        },
        500);
    return shown;
  }
  CHeadlessBackend& Backend() { return *headless; }
};

class DeepTextureTest : public ::testing::Test, public DeepTextureProgram {};
