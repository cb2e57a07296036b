// Light undo: each light's settings come back on Undo and the edited ones on Redo; a sun is
// recorded but left as it is.
#include <gtest/gtest.h>

#include "scene/C3dLight.h"
#include "editing/CLightUndo.h"

namespace {

class KindLight : public C3dLight {
 public:
  explicit KindLight(FourCC kind = MakeFourCC("cone")) : kind_(kind) {}
  FourCC GetKind() const override { return kind_; }
  const char* GetClassName() const override { return "KindLight"; }
  void Illuminate(CShadingContext*, const C3dVector&, CRGBColor&, double&) override {}
  bool FirstHit(CRay&) override { return false; }
  bool AllHits(CRay&, bool) override { return true; }
  double GetMinDensity() const override { return 0.0; }
  double GetDensity(const C3dVector&) override { return 1.0; }
  bool IsInside(const C3dVector&) override { return false; }
  bool IsClosedShape() const override { return true; }
  bool CanBeBoolean() const override { return true; }
  bool HasVolume() const override { return true; }
  int32_t GetPolygonCount() const override { return 0; }
  const C3dBox& GetLocalBounds() const override { return box; }
  void ComputeWorldBounds(C3dBox& out, const C3dMatrix& world) override {
    C3dBox::Transform(out, box, world);
  }
  // The creator follows the kind, because a copy of a sun made with MakeCone would report itself
  // as a cone and no longer count as a sun.
  Creator GetCreator() const override { return kind_ == MakeFourCC("sunl") ? &MakeSun : &MakeCone; }
  static C3dObject* MakeCone() { return new KindLight(MakeFourCC("cone")); }
  static C3dObject* MakeSun() { return new KindLight(MakeFourCC("sunl")); }

  C3dBox box{C3dVector(-1.0, -1.0, -1.0), C3dVector(1.0, 1.0, 1.0)};

 private:
  FourCC kind_;
};

// What the light editor does before it changes a light.
std::unique_ptr<C3dLight> CopyOf(KindLight& light) {
  std::unique_ptr<C3dLight> copy(static_cast<KindLight*>(light.GetCreator()()));
  // EXPECT is used because gtest's ASSERT macros return without a value, which a function
  // returning a pointer can't do.
  EXPECT_EQ(light.CopyTo(copy.get()), 0);
  return copy;
}

TEST(LightUndo, SettingsComeBackAndTheSunStaysAsItIs) {
  KindLight cone, sun(MakeFourCC("sunl"));
  cone.SetIntensity(1.0);
  cone.SetRadius(0.5);
  sun.SetIntensity(2.0);
  CLightUndo undo;
  // Both copies are made before the edits below, so they hold intensity 1.0 and radius 0.5 for the
  // cone and 2.0 for the sun.
  ASSERT_EQ(undo.AddLight(&cone, CopyOf(cone)), 0);
  ASSERT_EQ(undo.AddLight(&sun, CopyOf(sun)), 0);
  cone.SetIntensity(3.0);
  cone.SetRadius(0.25);
  sun.SetIntensity(4.0);

  ASSERT_EQ(undo.Undo(), 0);
  // The test sets this flag itself after each step. The last Redo below runs with it false and is
  // expected to leave the cone alone.
  undo.SetUndone(true);
  EXPECT_EQ(cone.Intensity(), 1.0);
  EXPECT_EQ(cone.Radius(), 0.5);
  EXPECT_EQ(sun.Intensity(), 4.0);
  // Nobody handed the edited 3.0 and 0.25 to the action, so it has to have read them from the cone
  // before Undo wrote over them.
  ASSERT_EQ(undo.Redo(), 0);
  undo.SetUndone(false);
  EXPECT_EQ(cone.Intensity(), 3.0);
  EXPECT_EQ(cone.Radius(), 0.25);
  EXPECT_EQ(sun.Intensity(), 4.0);
  // Redo while done changes nothing.
  cone.SetIntensity(7.0);
  // 7.0 matches neither the saved 1.0 nor the edited 3.0, so a Redo that wrote either one would
  // show.
  EXPECT_EQ(undo.Redo(), 0);
  EXPECT_EQ(cone.Intensity(), 7.0);
}

}  // namespace
