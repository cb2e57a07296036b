#pragma once
// The terrain editor in the headless program, wired as start-up wires it, with a recorder first on
// the bus, and terrains of known heights to open it on. Steps run on the virtual clock once the
// splash screen is gone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "../palettes/PaletteFixture.h"
#include "app/CElementMessage.h"
#include "app/CUIController.h"
#include "quorl/CHeadlessBackend.h"
#include "quorl/CSpoolMem.h"
#include "scene/animation/CSharedSpool.h"
#include "terrain/C3dHeightField.h"
#include "terraineditor/CTerrainEditor.h"
#include "terraineditor/CTerrainEditorProgramPeers.h"

class TerrainEditorProgram : public BasicDocProgram<CTerrainEditorProgramPeers> {
 public:
  TerrainEditorProgram() {
    appl.SetInterfaceWiring([this](CUIController& c) {
      if (!recorder) recorder = std::make_unique<PaletteRecorder>(c.Function());
      peers.Wire();
    });
  }

  CTerrainEditor* Editor() { return peers.TerrainEditor(); }
  int32_t Level() { return appl.Controller().Function().ModalLevel(); }
  int32_t Beeps() const { return headless->Beeps(); }

  // A terrain of side n whose sample (x, z) is (x * 251 + z * 509 + seed) mod 65536, so that
  // neighbours differ and two seeds give different maps.
  static std::unique_ptr<C3dHeightField> MakeTerrain(int32_t n, uint32_t seed = 0) {
    C3dHeightField* made = nullptr;
    EXPECT_EQ(C3dHeightField::Create(made, n), 0);
    std::unique_ptr<C3dHeightField> field(made);
    if (field) FillTerrain(*field, seed);
    return field;
  }
  static void FillTerrain(C3dHeightField& field, uint32_t seed) {
    CSpoolMem* block = field.HeightMap().Block();
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(block->Hold());
    auto* samples = reinterpret_cast<uint16_t*>(block->Data());
    const int32_t n = field.Side();
    for (int32_t z = 0; z < n; ++z)
      for (int32_t x = 0; x < n; ++x)
        samples[z * n + x] = uint16_t(uint32_t(x) * 251u + uint32_t(z) * 509u + seed);
    block->Release(true, false);
  }
  static std::vector<uint16_t> Samples(C3dHeightField& field) {
    std::vector<uint16_t> out;
    CSpoolMem* block = field.HeightMap().Block();
    if (!block || !block->Hold()) return out;
    const auto* samples = reinterpret_cast<const uint16_t*>(block->Data());
    out.assign(samples, samples + size_t(field.Side()) * size_t(field.Side()));
    block->Release(false, false);
    return out;
  }
  static std::vector<uint32_t> GradientOf(C3dHeightField& field) {
    std::vector<uint32_t> colours(256, 0);
    if (field.GetGradient(colours.data()) != 0) colours.clear();
    return colours;
  }
  // The editor set up, opened on the terrain and brought up, as the document window's edit
  // command does it.
  CTerrainEditor* OpenOn(C3dHeightField& field) {
    EXPECT_EQ(peers.EditTerrain(&field), 26);
    return Editor();
  }
  // The editor's element of that name; null when it has none.
  static CElement* Named(CTerrainEditor& editor, const char* name) {
    CElement* e = nullptr;
    editor.FindByName(name, &e);
    return e;
  }
  // One of the editor's elements used, as its press sends it.
  int32_t Use(const char* name, const char* group) {
    CElementMessage m(CElementMessage::kUsed, name, nullptr, group, CElementMessage::kBroadcast);
    return appl.Controller().Function().Broadcast(m);
  }

  std::unique_ptr<PaletteRecorder> recorder;
};

class TerrainEditorTest : public ::testing::Test, public TerrainEditorProgram {};
