// Material undo and redo on real materials (deep copies with texture clones and tracks), and an
// object's copy taking an independent copy of its material.
#include <gtest/gtest.h>

#include <memory>

#include "editing/CMaterialUndo.h"
#include "editing/CUndoRing.h"
#include "materials/C3dTexture.h"
#include "materials/C3dBaseMaterial.h"
#include "support/TestObject.h"

namespace {

// The scale serves as a fingerprint: the tests recognise a texture by it after cloning, when
// pointers no longer match.
C3dBaseMaterial* TexturedMaterial(double scale) {
  C3dBaseMaterial* m = C3dBaseMaterial::Create();
  C3dTexture* texture = C3dTexture::Create();
  texture->SetScale(C3dVector(scale, scale, scale));
  m->SetChannelTexture(texture, C3dBaseMaterial::kDiffuseColor, 0);
  m->ColorChannel(0).driver = 0x10000000;
  m->UpdateTexturedFlag();
  return m;
}

// A missing texture gives -1.0, which equals none of the scales used here (2, 3 and 7), so a lost
// texture fails the comparison instead of crashing.
double DiffuseScale(const C3dObject& o) {
  const C3dBaseTexture* t = o.Material()->GetChannelTexture(C3dBaseMaterial::kDiffuseColor, 0);
  return t ? t->Scale().x : -1.0;
}

TEST(MaterialDeepUndo, UndoAndRedoPutWholeMaterialsBack) {
  TestObject object;
  object.SetMaterial(TexturedMaterial(2.0));
  C3dBaseMaterial* live = object.Material();
  live->ValueChannel(0).value = 0.25f;
  CUndoRing ring(2);
  auto* undo = new CMaterialUndo;
  ASSERT_EQ(undo->AddObject(&object), 0);
  ASSERT_NE(undo->SavedAt(0)->GetChannelTexture(0, 0), live->GetChannelTexture(0, 0)) << "a clone";

  // The edit: another texture, another value, a key.
  C3dTexture* other = C3dTexture::Create();
  other->SetScale(C3dVector(7, 7, 7));
  live->SetChannelTexture(other, C3dBaseMaterial::kDiffuseColor, 0);
  live->ValueChannel(0).value = 0.75f;
  bool changed = false;
  ASSERT_EQ(live->SetKey(1.0, changed, C3dBaseMaterial::kDiffuse), 0);
  // The ring takes ownership here. The raw pointer stays usable for SavedAt only as long as the
  // ring keeps the action.
  ring.Push(std::unique_ptr<CUndoAction>(undo));

  ASSERT_EQ(ring.Undo(), 0);
  EXPECT_EQ(object.Material(), live) << "the object keeps its material object";
  EXPECT_EQ(DiffuseScale(object), 2.0);
  EXPECT_EQ(live->ValueChannel(0).value, 0.25f);
  EXPECT_FALSE(live->HasTracks());
  // Undo has to put a clone back as well. If the live material shared the saved texture, the next
  // edit would change the saved state too.
  EXPECT_NE(live->GetChannelTexture(0, 0), undo->SavedAt(0)->GetChannelTexture(0, 0));

  ASSERT_EQ(ring.Redo(), 0);
  EXPECT_EQ(DiffuseScale(object), 7.0);
  EXPECT_EQ(live->ValueChannel(0).value, 0.75f);
  ASSERT_NE(live->Tracks().GetTrack(C3dBaseMaterial::kDiffuse), nullptr);
  EXPECT_EQ(live->Tracks().GetTrack(C3dBaseMaterial::kDiffuse)->KeyCount(), 1);
  // One use means that the live material is the sole holder, so the swaps left no extra reference
  // behind.
  EXPECT_EQ(live->GetChannelTexture(0, 0)->UseCount(), 1);

  // A second Undo shows that the first round did not use up the saved material: the scale goes 2,
  // 7, 2, 7, 2 in effect, from edit to undo and back.
  ASSERT_EQ(ring.Undo(), 0);
  EXPECT_EQ(DiffuseScale(object), 2.0);
}

TEST(MaterialDeepUndo, AnObjectsCopyGetsItsOwnMaterial) {
  TestObject object;
  object.SetMaterial(TexturedMaterial(3.0));
  object.Material()->ValueChannel(4).value = 0.6f;
  std::unique_ptr<C3dObject> copy(object.Clone(nullptr, false, false, false));
  ASSERT_TRUE(copy);
  ASSERT_NE(copy->Material(), object.Material());
  EXPECT_EQ(copy->Material()->ValueChannel(4).value, 0.6f);
  C3dBaseTexture* mine = object.Material()->GetChannelTexture(0, 0);
  C3dBaseTexture* theirs = copy->Material()->GetChannelTexture(0, 0);
  ASSERT_NE(theirs, nullptr);
  EXPECT_NE(theirs, mine);
  EXPECT_EQ(theirs->Scale().x, 3.0);
  // The original's texture still has a single user, so cloning the object did not just add a
  // reference to it.
  EXPECT_EQ(mine->UseCount(), 1);
}

}  // namespace
