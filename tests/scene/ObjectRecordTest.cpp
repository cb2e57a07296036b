/*
 * Checks how a scene object is stored, keyed and evaluated. Objects go through a resource
 * environment of the test's own, either written by WriteElement or laid out by hand in both byte
 * orders, so that reading is also checked apart from the writer. Other tests key the current
 * transform at some times and evaluate at others, which shows which tracks exist, what values they
 * store and what an evaluation may touch. An object on a motion path is keyed by its path position
 * in place of its position, so its path flag has to be set before keying.
 */
#include "scene/C3dObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "materials/C3dBaseMaterial.h"
#include "quorl/ByteOrder.h"
#include "quorl/CMemBlock.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "quorl/CAppl.h"
#include "scene/C3dPath.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CPointTrack.h"
#include "scene/animation/CScalarTracks.h"
#include "scene/animation/ElementIds.h"
#include "scene/animation/TimeLineDescriptions.h"
#include "support/TestObject.h"

namespace {

struct ObjectDocument {
  ObjectDocument() : buffer(CSuCreation(&env, 0)) {}
  std::vector<uint8_t> Entry(const char* type, int32_t id) {
    std::vector<uint8_t> bytes;
    env.GetEntryBytes(CResRef(type, id), bytes);
    return bytes;
  }
  // Registers the key before storing its bytes. It returns void because ASSERT_TRUE needs that, so
  // a failed assertion leaves this helper and not the calling test.
  void Put(const char* type, int32_t id, const std::vector<uint8_t>& bytes) {
    const CResRef key(type, id);
    env.AddResEntry(key);
    ASSERT_TRUE(env.PutEntryBytes(key, bytes.data(), uint32_t(bytes.size())));
  }
  // Declared before buffer because the constructor builds buffer from the address of env, and
  // members are built in order of declaration.
  CResourceEnv env{MakeFourCC("Tnv3"), MakeFourCC("TFil")};
  CSubscriber buffer;
};

C3dMatrix Sample(double base) {
  C3dMatrix m;
  // Gives each cell its own value, so swapped rows or columns show up. Sample(100.0) has 100 + 9 +
  // 2 + 0.125 = 111.125 at [3][2]. The fraction is exact in binary, which allows exact
  // comparisons.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) m.m[r][c] = base + r * 3 + c + 0.125;
  return m;
}

// An object entry as a writer of the given byte order lays it out: the element record, then the
// object record with the given track ids.
std::vector<uint8_t> StoredObject(Endian order, const int32_t (&trackIds)[7]) {
  // The element record takes 264 bytes, two words and a 256-byte name. The object record's fields
  // take another 252: 20 for five words, 192 for two matrices, 8 for two more words, 28 for seven
  // ids and 4 for the float. The last 124 of the 640 bytes stay zero.
  std::vector<uint8_t> bytes(640, 0);
  CByteWriter out(bytes.data(), bytes.size(), order);
  // The value 1 is stored as 01 00 00 00 or 00 00 00 01 depending on the writer, which is how a
  // reader can tell the two apart.
  out.U32(1);  // byte order
  out.U32(1);  // version
  const char name[] = "Stored";
  out.Bytes(name, sizeof name);
  out.Zeros(256 - sizeof name);
  out.U32(1);
  out.U32(0x8000061);
  out.U32(0x100004);
  out.U32(0);  // no material
  out.U32(0);
  const C3dMatrix origin = Sample(1.0), local = Sample(100.0);
  for (const C3dMatrix* m : {&origin, &local})
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 3; ++c) out.F64(m->m[r][c]);
  out.I32(7);
  out.U32(0x00ff8800);
  for (int32_t id : trackIds) out.I32(id);
  out.F32(2.5f);
  return bytes;
}

TEST(ObjectRecord, RecordReadsTheSameInEitherByteOrder) {
  const int32_t noTracks[7] = {};
  for (Endian order : {Endian::Little, Endian::Big}) {
    ObjectDocument doc;
    doc.Put("TestObject", 31, StoredObject(order, noTracks));
    TestObject o;
    ASSERT_EQ(o.ReadElement(&doc.env, &doc.buffer, 31), kResultOK);
    EXPECT_STREQ(o.Name(), "Stored");
    EXPECT_EQ(o.Id(), 31);
    // Reading adds kWorldBoxDirty to the stored flags, because the record holds no world box and
    // it has to be computed anew.
    EXPECT_EQ(o.Flags(), 0x8000061u | C3dObject::kWorldBoxDirty);
    EXPECT_EQ(o.RenderFlags(), 0x100004u);
    EXPECT_EQ(o.NamingKind(), 7);
    EXPECT_EQ(o.WireColor(), 0x00ff8800u);
    EXPECT_EQ(o.PathPosition(), 2.5f);
    const C3dMatrix origin = Sample(1.0);
    EXPECT_EQ(std::memcmp(&o.Transform().OriginMatrix(), &origin, sizeof(C3dMatrix)), 0);
    EXPECT_EQ(o.Transform().LocalMatrix().m[3][2], Sample(100.0).m[3][2]);
    EXPECT_EQ(o.Material(), nullptr);
    EXPECT_EQ(o.HasTracks(), false);
    EXPECT_EQ(o.ReadState(), nullptr);  // done with once the element is read
  }
}

TEST(ObjectRecord, ShortRecordIsRefused) {
  const int32_t noTracks[7] = {};
  ObjectDocument doc;
  std::vector<uint8_t> bytes = StoredObject(Endian::Little, noTracks);
  bytes.resize(639);
  doc.Put("TestObject", 3, bytes);
  TestObject o;
  EXPECT_EQ(o.ReadElement(&doc.env, &doc.buffer, 3), kResultBadFormat);
}

class ObjectEntryTest : public ::testing::Test {
 protected:
  // An object with a material, keys on position and scale, and an origin offset.
  void Build(TestObject& o) {
    o.SetName("Keyed");
    o.SetNamingKind(4);
    o.SetWireColor(0x123456);
    o.SetFlags(C3dObject::kShowOrigin, true);
    o.SetMaterial(C3dBaseMaterial::Create());
    C3dMatrix origin;
    origin.SetIdentity();
    origin.m[3][1] = -2.0;
    o.Transform().SetOriginMatrix(origin);
    bool changed = false;
    // SetKey stores the object's current values, so the matrix is set before each key. The keys
    // run from x 0 and x scale 1 at time 0 to x 10 and x scale 2 at time 1.
    for (double t : {0.0, 1.0}) {
      C3dMatrix local;
      local.SetIdentity();
      local.m[0][0] = 1.0 + t;
      local.m[3][0] = 10.0 * t;
      o.Transform().SetLocalMatrix(local);
      ASSERT_EQ(o.SetKey(t, changed, C3dObject::kParamPosition), kResultOK);
      ASSERT_EQ(o.SetKey(t, changed, C3dObject::kParamScale), kResultOK);
    }
    ASSERT_EQ(o.Tracks().GetTrack(C3dObject::kParamPosition)->KeyCount(), 2);
  }
  ObjectDocument doc;
};

TEST_F(ObjectEntryTest, WritesMaterialTracksAndRecordAndReadsThemBack) {
  TestObject written;
  Build(written);
  const int32_t id = ElementIds::Allocate();
  written.SetId(id);
  ElementIds::Release(id);
  ASSERT_EQ(written.Tracks().GetTrack(C3dObject::kParamOrient), nullptr);
  ASSERT_EQ(written.WriteElement(&doc.env, &doc.buffer), kResultOK);
  const int32_t positionId = written.Tracks().GetTrack(C3dObject::kParamPosition)->EntryId();
  const int32_t scaleId = written.Tracks().GetTrack(C3dObject::kParamScale)->EntryId();
  ASSERT_NE(written.Id(), 0);
  const std::vector<uint8_t> bytes = doc.Entry("TestObject", written.Id());
  ASSERT_EQ(bytes.size(), 640u);
  CByteReader in(bytes.data(), bytes.size());
  // After the 264 bytes of element record, three words (a leading word, the flags and the render
  // flags) come before the material's kind and id.
  in.Seek(264 + 12);
  EXPECT_EQ(in.U32(), MakeFourCC("base"));
  EXPECT_EQ(in.I32(), written.Material()->Id());
  // The track ids begin 220 bytes into the object record: 20 + 192 + 4 + 4. A parameter's number
  // is its slot, so position is at 2 and scale at 4, and a parameter with no track stores 0.
  in.Seek(264 + 220);
  const int32_t expectedIds[7] = {0, 0, positionId, 0, scaleId, 0, 0};
  for (int32_t id : expectedIds) EXPECT_EQ(in.I32(), id);
  for (size_t i = 264 + 252; i < 640; ++i) ASSERT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(doc.Entry("Obj_ePosition", positionId).size(), 148u + 2 * 92);
  EXPECT_EQ(doc.Entry("Obj_eScale", scaleId).size(), 148u + 2 * 68);
  EXPECT_FALSE(doc.Entry("C3dBaseMaterial", written.Material()->Id()).empty());

  TestObject read;
  ASSERT_EQ(read.ReadElement(&doc.env, &doc.buffer, written.Id()), kResultOK);
  EXPECT_STREQ(read.Name(), "Keyed");
  EXPECT_EQ(read.Flags(), written.Flags() | C3dObject::kWorldBoxDirty);
  EXPECT_EQ(read.NamingKind(), 4);
  ASSERT_NE(read.Material(), nullptr);
  // A count of 1 shows that the read object has a material of its own; shared with written it
  // would be 2.
  EXPECT_EQ(read.Material()->UseCount(), 1);
  EXPECT_EQ(read.Material()->Id(), written.Material()->Id());
  auto* position = dynamic_cast<CSplineTrack*>(read.Tracks().GetTrack(C3dObject::kParamPosition));
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(position->EntryId(), positionId);
  ASSERT_EQ(position->KeyCount(), 2);
  EXPECT_EQ(position->TypedKey(1).value.x, 10.0);
  EXPECT_EQ(read.Tracks().GetTrack(C3dObject::kParamOrient), nullptr);
  // The read tracks drive the object: halfway the position and the scale are halfway.
  bool changed = false;
  // Here -1 evaluates all parameters. Halfway, x is 5 and the x scale 1.5. The world y of -2 comes
  // from the stored origin offset, since the position's y is 0.
  ASSERT_EQ(read.Evaluate(0.5, changed, -1), kResultOK);
  EXPECT_DOUBLE_EQ(read.Transform().LocalMatrix().m[3][0], 5.0);
  EXPECT_DOUBLE_EQ(read.Transform().LocalMatrix().m[0][0], 1.5);
  EXPECT_EQ(read.Transform().WorldMatrix().m[3][1], -2.0);
}

// Solo mode lives as long as the palette that turned it on: a document saved during it must
// not reopen with the unselected objects hidden and nothing to show them again by.
TEST_F(ObjectEntryTest, AnObjectSavedWhileHiddenBySoloComesBackShown) {
  // Both hidden cases carry kInactive and kRenderHidden, and kHiddenByIsolate alone tells them
  // apart. With it, the round trip must bring the object back shown and without that flag; without
  // it, the user's own hiding must survive.
  const struct {
    const char* what;
    uint32_t flags;
    uint32_t renderFlags;
    bool shownAfter;
  } cases[] = {
      {"shown: stays shown", 0, 0, true},
      {"hidden by solo: shown again", C3dObject::kHiddenByIsolate | C3dObject::kInactive,
       C3dObject::kRenderHidden, true},
      {"hidden by the user: stays hidden", C3dObject::kInactive, C3dObject::kRenderHidden, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestObject written;
    written.SetName("Solo");
    written.SetFlags(c.flags, true);
    written.SetRenderFlags(c.renderFlags, true);
    ASSERT_EQ(written.WriteElement(&doc.env, &doc.buffer), kResultOK);
    TestObject read;
    ASSERT_EQ(read.ReadElement(&doc.env, &doc.buffer, written.Id()), kResultOK);
    EXPECT_EQ(read.IsShown(), c.shownAfter);
    EXPECT_EQ((read.RenderFlags() & C3dObject::kRenderHidden) == 0, c.shownAfter);
    EXPECT_EQ(read.Flags() & C3dObject::kHiddenByIsolate, 0u);
  }
}

TEST_F(ObjectEntryTest, ParametersHaveTheirNamesAndTrackKinds) {
  EXPECT_STREQ(C3dObject::ParamName(0), "Obj_eUnused");
  EXPECT_STREQ(C3dObject::ParamName(6), "Obj_eOrigin");
  EXPECT_EQ(C3dObject::ParamName(7), nullptr);
  TestObject o;
  // CreateTrack returns kResultOK even where it makes no track, as for 0, and for 1 while the
  // object is not on a path, so GetTrack has to be asked.
  for (int32_t p = 0; p < 8; ++p) ASSERT_EQ(o.CreateTrack(p), kResultOK);
  EXPECT_EQ(o.Tracks().GetTrack(0), nullptr);
  EXPECT_EQ(o.Tracks().GetTrack(1), nullptr);  // not on a path
  EXPECT_NE(dynamic_cast<CSplineTrack*>(o.Tracks().GetTrack(2)), nullptr);
  EXPECT_NE(dynamic_cast<CSplineTrack*>(o.Tracks().GetTrack(6)), nullptr);
  EXPECT_EQ(o.Tracks().GetTrack(2)->LiveValue(), &o.Transform().ObjectParams().position);
  EXPECT_EQ(o.Tracks().GetTrack(6)->LiveValue(), &o.Transform().OriginParams().position);
  TestObject onPath;
  onPath.SetFlags(C3dObject::kOnPath, true);
  // On a path the two swap: parameter 1 gets a float track, and asking for the position succeeds
  // but makes none.
  ASSERT_EQ(onPath.CreateTrack(1), kResultOK);
  ASSERT_EQ(onPath.CreateTrack(2), kResultOK);
  EXPECT_NE(dynamic_cast<CFloatTrack*>(onPath.Tracks().GetTrack(1)), nullptr);
  EXPECT_EQ(onPath.Tracks().GetTrack(2), nullptr);
  CMemBlock text;
  EXPECT_EQ(o.GetParamName(0, text), kResultNotFound);
  EXPECT_EQ(o.GetParamName(1, text), kResultNotFound);  // the parent is no motion path
  EXPECT_EQ(o.GetParamName(9, text), kResultNotFound);
}

TEST_F(ObjectEntryTest, KeyingThePositionRefreshesTheKeyHandles) {
  struct Case {
    const char* what;
    std::function<int32_t(TestObject&, bool&)> key;
    int updates;
  };
  // Handles are refreshed when the position is among the keyed parameters: range 2 to 4 contains
  // it, 3 to 6 does not. KeyPendingTransform also needs something pending and its last argument to
  // be true.
  const Case cases[] = {
      {"position", [](TestObject& o, bool& c) { return o.SetKey(1.0, c, C3dObject::kParamPosition); }, 1},
      {"scale", [](TestObject& o, bool& c) { return o.SetKey(1.0, c, C3dObject::kParamScale); }, 0},
      {"range with the position", [](TestObject& o, bool& c) { return o.SetKeyRange(1.0, c, 2, 4); }, 1},
      {"range without it", [](TestObject& o, bool& c) { return o.SetKeyRange(1.0, c, 3, 6); }, 0},
      {"nothing pending", [](TestObject& o, bool& c) { return o.KeyPendingTransform(1.0, c, true); }, 0},
      {"pending, handles asked",
       [](TestObject& o, bool& c) {
         o.SetPendingTransform(0x4);
         return o.KeyPendingTransform(1.0, c, true);
       },
       1},
      {"pending, handles not asked",
       [](TestObject& o, bool& c) {
         o.SetPendingTransform(0x44);
         return o.KeyPendingTransform(1.0, c, false);
       },
       0},
  };
  for (const Case& c : cases) {
    TestObject o;
    bool changed = false;
    EXPECT_EQ(c.key(o, changed), kResultOK) << c.what;
    EXPECT_EQ(o.handleUpdates, c.updates) << c.what;
    EXPECT_EQ(o.PendingTransform(), 0u) << c.what;
  }
}

TEST_F(ObjectEntryTest, PendingEditsAreKeyedOnEveryParameterThatCanHaveATrack) {
  for (bool onPath : {false, true}) {
    TestObject o;
    o.SetFlags(C3dObject::kOnPath, onPath);
    C3dMatrix origin;
    origin.SetIdentity();
    origin.m[3][0] = 2.0;
    o.Transform().SetOriginMatrix(origin);
    o.SetPendingTransform(0x4 | 0x40);
    bool changed = false;
    // Although the mask has just two bits, keying covers every parameter that can have a track:
    // orientation to origin in both rounds, plus the path position on a path or the position off
    // it.
    ASSERT_EQ(o.KeyPendingTransform(3.0, changed, false), kResultOK);
    EXPECT_TRUE(changed);
    EXPECT_EQ(o.PendingTransform(), 0u);
    EXPECT_EQ(o.Tracks().GetTrack(C3dObject::kParamUnused), nullptr);
    EXPECT_EQ(o.Tracks().GetTrack(C3dObject::kParamPathT) != nullptr, onPath);
    EXPECT_EQ(o.Tracks().GetTrack(C3dObject::kParamPosition) != nullptr, !onPath);
    for (int32_t p = C3dObject::kParamOrient; p <= C3dObject::kParamOrigin; ++p) {
      CAnimTrack* track = o.Tracks().GetTrack(p);
      ASSERT_NE(track, nullptr) << p;
      ASSERT_EQ(track->KeyCount(), 1) << p;
      EXPECT_EQ(track->Key(0)->time, 3.0);
    }
    auto* originTrack = static_cast<CSplineTrack*>(o.Tracks().GetTrack(C3dObject::kParamOrigin));
    EXPECT_EQ(originTrack->TypedKey(0).value.x, 2.0);
  }
}

TEST_F(ObjectEntryTest, OriginKeyStoresTheCurrentOriginTranslation) {
  TestObject o;
  C3dMatrix origin;
  origin.SetIdentity();
  origin.m[3][0] = 3.0;
  origin.m[3][2] = -1.0;
  o.Transform().SetOriginMatrix(origin);  // the origin parameter was not touched
  bool changed = false;
  // The key must take its value from the origin matrix, since the parameter was never brought in
  // line with it.
  ASSERT_EQ(o.SetKey(2.0, changed, C3dObject::kParamOrigin), kResultOK);
  auto* track = dynamic_cast<CSplineTrack*>(o.Tracks().GetTrack(C3dObject::kParamOrigin));
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->TypedKey(0).value.x, 3.0);
  EXPECT_EQ(track->TypedKey(0).value.z, -1.0);
  EXPECT_EQ(track->TypedKey(0).value.fourth, -1.0f);
}

TEST_F(ObjectEntryTest, OriginTrackAloneMovesOnlyTheOriginTranslation) {
  TestObject o;
  bool changed = false;
  for (double t : {0.0, 1.0}) {
    C3dMatrix origin;
    origin.SetIdentity();
    origin.m[3][1] = 8.0 * t;
    o.Transform().SetOriginMatrix(origin);
    ASSERT_EQ(o.SetKey(t, changed, C3dObject::kParamOrigin), kResultOK);
  }
  // A local matrix that is not what the parameters say: evaluation must not rebuild it.
  C3dMatrix local;
  local.SetIdentity();
  local.m[3][0] = 7.0;
  o.Transform().SetLocalMatrix(local);
  // The parameter says 4 while the matrix says 7, so a rebuild from the parameters would show as
  // 4. The origin, keyed 0 and 8 in y, is 4 at time 0.5.
  o.Transform().ObjectParams().position.x = 4.0;
  for (int32_t parameter : {-1, int32_t(C3dObject::kParamOrigin)}) {
    const int32_t serialBefore = o.LastChangeSerial();
    ASSERT_EQ(o.Evaluate(0.5, changed, parameter), kResultOK);
    EXPECT_EQ(o.Transform().OriginMatrix().m[3][1], 4.0);
    EXPECT_EQ(o.Transform().LocalMatrix().m[3][0], 7.0);
    EXPECT_NE(o.LastChangeSerial(), serialBefore);
  }
  // A position key's flag from an earlier call does not rebuild it either.
  ASSERT_EQ(o.SetKey(0.0, changed, C3dObject::kParamPosition), kResultOK);
  o.Transform().SetLocalMatrix(local);
  ASSERT_EQ(o.Evaluate(0.5, changed, C3dObject::kParamOrigin), kResultOK);
  EXPECT_EQ(o.Transform().LocalMatrix().m[3][0], 7.0);
}

TEST_F(ObjectEntryTest, EvaluationReachesChildrenAndLeavesMaterialsAloneWhileAnimating) {
  TestObject parent, child;
  ASSERT_EQ(parent.Link().AttachChild(&child), kResultOK);
  bool changed = false;
  for (double t : {0.0, 2.0}) {
    C3dMatrix local;
    local.SetIdentity();
    local.m[3][2] = t;
    child.Transform().SetLocalMatrix(local);
    ASSERT_EQ(child.SetKey(t, changed, C3dObject::kParamPosition), kResultOK);
  }
  // The child's keys are z 0 at time 0 and z 2 at time 2, so evaluating the parent at time 1 must
  // leave the child at z 1.
  ASSERT_EQ(parent.Evaluate(1.0, changed, -1), kResultOK);  // the parent has no tracks itself
  EXPECT_EQ(child.Transform().LocalMatrix().m[3][2], 1.0);
  EXPECT_TRUE(child.RenderFlags() & C3dObject::kRenderChangedSinceDrawn);
}

TEST_F(ObjectEntryTest, ObjectOnAPathIsPlacedByItsPathPosition) {
  CAppl appl;
  C3dPath path;
  ASSERT_EQ(path.BuildDefaultKnots(2), kResultOK);
  TestObject rider;
  ASSERT_EQ(path.Link().AttachChild(&rider), kResultOK);
  // Set before keying: without the flag no path position track is made.
  rider.SetFlags(C3dObject::kOnPath, true);
  bool changed = false;
  for (float t : {0.0f, 1.0f}) {
    rider.SetPathPosition(t);
    ASSERT_EQ(rider.SetKey(double(t), changed, C3dObject::kParamPathT), kResultOK);
  }
  ASSERT_EQ(rider.Tracks().GetTrack(C3dObject::kParamPosition), nullptr);
  ASSERT_EQ(rider.Evaluate(0.25, changed, -1), kResultOK);
  EXPECT_FLOAT_EQ(rider.PathPosition(), 0.25f);
  float t = 0.25f;
  CSplinePoint expected;
  // The path itself supplies the expected point. It is compared with the local matrix because the
  // rider is the path's child and is placed in the path's space.
  ASSERT_EQ(path.GetPositionAt(t, expected), kResultOK);
  // A reference, so the loop at the end reads the matrix left by the second evaluation.
  const C3dMatrix& local = rider.Transform().LocalMatrix();
  EXPECT_DOUBLE_EQ(local.m[3][0], expected.x);
  EXPECT_DOUBLE_EQ(local.m[3][1], expected.y);
  EXPECT_DOUBLE_EQ(local.m[3][2], expected.z);
  // Aligned, it also takes the path's frame there.
  rider.SetFlags(C3dObject::kAlignToTrajectory, true);
  ASSERT_EQ(rider.Evaluate(0.75, changed, -1), kResultOK);
  C3dQuaternion frame(0, 0, 0, 1);
  ASSERT_EQ(path.GetFrameAt(0.75f, frame, true), kResultOK);
  C3dMatrix rotation;
  rotation.SetRotation(frame);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(local.m[r][c], rotation.m[r][c], 1e-12);
}

TEST(ObjectParamNames, ThePathAndPositionNamesFollowTheParent) {
  CAppl appl;
  const std::filesystem::path data = TARNVALE_DATA_DIR;
  // The directory is split into the application folder and a name relative to it: /x/data becomes
  // /x and data/. The configured path must not end in a slash, or filename() would be empty.
  appl.SetApplFolder(data.parent_path().string());
  ASSERT_EQ(LoadParamDescriptions((data.filename().string() + "/").c_str()), kResultOK);
  // Answers the name, or the result number as text, so that a refusal can be compared in the same
  // way: 6 means that no name was given.
  auto name = [](const C3dObject& o, int32_t p) {
    CMemBlock text;
    const int32_t result = o.GetParamName(p, text);
    return result == kResultOK ? std::string(reinterpret_cast<const char*>(text.Bytes()))
                               : std::to_string(result);
  };
  TestObject free;
  EXPECT_EQ(name(free, 0), "6");
  EXPECT_EQ(name(free, 1), "6");
  EXPECT_EQ(name(free, 2), "Position");
  EXPECT_EQ(name(free, 6), "Origin");
  EXPECT_EQ(name(free, 7), "6");
  C3dPath path;
  TestObject rider;
  // rider never gets kOnPath here, so the names follow the parent alone: under a path, parameter 1
  // is named and 2 is refused, the reverse of the free object.
  ASSERT_EQ(path.Link().AttachChild(&rider), kResultOK);
  EXPECT_EQ(name(rider, 1), "Path position");
  EXPECT_EQ(name(rider, 2), "6");
  EXPECT_EQ(name(rider, 3), "Orientation");
  FreeParamDescriptions();
}

}  // namespace
