// The light base: family answers, the shared parameters and their tracks, the light material,
// copying, the gel, and the light's part of the stored element in both byte orders.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "materials/C3dBaseMaterial.h"
#include "math/C3dBox.h"
#include "objects/C3dConeLight.h"
#include "objects/C3dCubeLight.h"
#include "objects/C3dCylLight.h"
#include "quorl/ByteOrder.h"
#include "quorl/CAppl.h"
#include "quorl/CMemBlock.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "scene/C3dLight.h"
#include "scene/animation/CAnimKey.h"
#include "scene/animation/ElementIds.h"
#include "scene/LightReadState.h"
#include "scene/animation/TimeLineDescriptions.h"

namespace {

// Serves both as the answer of GetClassName and as the name half of the CResRef under which the
// tests look up the stored light, so the two have to stay the same string.
constexpr const char* kLightClass = "TestLight";

// A light whose lit region is everywhere and whose fall-off is a number the test sets; its far
// face is the plane y = -1 straight below the point.
class TestLight : public C3dLight {
 public:
  FourCC GetKind() const override { return MakeFourCC("tstl"); }
  const char* GetClassName() const override { return kLightClass; }
  // The outputs are filled in by SendLight from the light's own colour and from its intensity
  // scaled by the factor. When that gives nothing to send, the early return leaves the colour
  // unfiltered.
  void Illuminate(CShadingContext* context, const C3dVector& point, CRGBColor& colour,
                  double& intensity) override {
    const C3dVector p = ToLightSpace(point);
    if (!SendLight(factor, colour, intensity)) return;
    FilterByGel(context, C3dVector(p.x, -1.0, p.z), 0.0, 0.0, colour);
  }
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
  Creator GetCreator() const override { return &Make; }
  static C3dObject* Make() { return new TestLight; }

  double factor = 1.0;
  C3dBox box{C3dVector(-1.0, -1.0, -1.0), C3dVector(1.0, 1.0, 1.0)};
};

// The environment must be declared before the buffer: the buffer is built on its address, and
// members are constructed in order of declaration and destroyed in reverse.
struct LightDocument {
  LightDocument() : buffer(CSuCreation(&env, 0)) {}
  CResourceEnv env{MakeFourCC("Tnv3"), MakeFourCC("TFil")};
  CSubscriber buffer;
};

// Where the light's part starts in the entry: after everything the object base stores.
uint32_t LightPartOffset(const C3dLight& light) { return light.GetRecordSize() - C3dLight::kLightRecordSize; }

// The light never joins a table here, so it needs an id from the allocator before it can be stored
// under one. The numbers are all exact in binary, which lets the tests compare them with EXPECT_EQ
// even after a trip through float.
void SetUpLight(TestLight& light) {
  light.SetId(ElementIds::Allocate());
  light.SetName("Spot");
  light.SetColor(CRGBColor(0.25f, 0.5f, 0.75f));
  light.SetIntensity(5.0);
  light.SetRadius(1.5);
  light.SetShadowAmbient(-0.125);
}

// Rewrites a little-endian entry as a writer of the other byte order makes it: the byte-order word
// and every field of the light's part reversed. Only the light's fields are compared afterwards.
void MakeBigEndian(std::vector<uint8_t>& bytes, uint32_t lightOffset) {
  auto flip = [&](uint32_t at, uint32_t size) {
    std::reverse(bytes.begin() + at, bytes.begin() + at + size);
  };
  flip(0, 4);
  // In stored order: the version, three colour floats, three doubles, then six 32-bit words, 4 +
  // 12 + 24 + 24 = 64 bytes. The doubles must be reversed as whole 8-byte units; two halves of 4
  // would give other numbers. The reserved bytes that follow are zero and read the same either
  // way.
  const uint32_t sizes[] = {4, 4, 4, 4, 8, 8, 8, 4, 4, 4, 4, 4, 4};
  uint32_t at = lightOffset;
  for (uint32_t size : sizes) {
    flip(at, size);
    at += size;
  }
}

TEST(LightBase, FamilyParametersAndFixedAnswers) {
  TestLight light;
  EXPECT_EQ(light.GetFamily(), MakeFourCC("lght"));
  // A light answers to its own family and to the general object family it builds on.
  EXPECT_TRUE(light.IsFamily(MakeFourCC("lght")));
  EXPECT_TRUE(light.IsFamily(MakeFourCC("3dob")));
  EXPECT_FALSE(light.IsFamily(MakeFourCC("camr")));
  EXPECT_EQ(light.GetParamCount(), 11);
  EXPECT_TRUE(light.HasEditor());
  EXPECT_FALSE(light.IsUnbounded());
  light.SetRenderFlags(C3dLight::kRenderInfinite, true);
  EXPECT_TRUE(light.IsUnbounded()) << "an infinite light is unbounded";

  CMemBlock text;
  for (int32_t parameter : {C3dLight::kParamRadius, C3dLight::kParamShadowAmbient})
    EXPECT_EQ(light.GetParamName(parameter, text), 6) << "parameter " << parameter << " never shows";
}

TEST(LightBase, TracksOfColourAndIntensityOnly) {
  TestLight light;
  ASSERT_EQ(light.CreateTrack(C3dLight::kParamColor), 0);
  ASSERT_EQ(light.CreateTrack(C3dLight::kParamIntensity), 0);
  // Asking for a track on a parameter that cannot have one still succeeds with 0; only GetTrack
  // shows that none was made.
  EXPECT_EQ(light.CreateTrack(C3dLight::kParamRadius), 0);
  EXPECT_EQ(light.CreateTrack(C3dLight::kParamShadowAmbient), 0);
  ASSERT_NE(light.Tracks().GetTrack(C3dLight::kParamColor), nullptr);
  ASSERT_NE(light.Tracks().GetTrack(C3dLight::kParamIntensity), nullptr);
  EXPECT_EQ(light.Tracks().GetTrack(C3dLight::kParamRadius), nullptr) << "the radius is never animated";
  EXPECT_EQ(light.Tracks().GetTrack(C3dLight::kParamShadowAmbient), nullptr);

  // Keys record the live fields and evaluation writes them back.
  bool changed = false;
  // The fields must be set before each SetKey, because a key takes its value from the light and
  // not from an argument.
  light.SetIntensity(2.0);
  light.SetColor(CRGBColor(1.0f, 0.0f, 0.0f));
  ASSERT_EQ(light.SetKey(0.0, changed, C3dLight::kParamIntensity), 0);
  ASSERT_EQ(light.SetKey(0.0, changed, C3dLight::kParamColor), 0);
  light.SetIntensity(6.0);
  light.SetColor(CRGBColor(0.0f, 0.0f, 1.0f));
  ASSERT_EQ(light.SetKey(2.0, changed, C3dLight::kParamIntensity), 0);
  ASSERT_EQ(light.SetKey(2.0, changed, C3dLight::kParamColor), 0);
  // Time 1 lies halfway between the keys at 0 and 2: the intensity becomes (2 + 6) / 2 = 4, and
  // red and blue, fading from 1 to 0 and from 0 to 1, meet at 0.5. Passing -1 evaluates both
  // tracks in one call.
  ASSERT_EQ(light.Evaluate(1.0, changed, -1), 0);
  EXPECT_DOUBLE_EQ(light.Intensity(), 4.0);
  EXPECT_FLOAT_EQ(light.Color().r, 0.5f);
  EXPECT_FLOAT_EQ(light.Color().b, 0.5f);
}

TEST(LightBase, CopyTakesTheValuesButNotTheLightMaterial) {
  TestLight source, copy;
  SetUpLight(source);
  C3dBaseMaterial* material = C3dBaseMaterial::Create();
  ASSERT_NE(material, nullptr);
  source.SetLightMaterial(material);
  ASSERT_EQ(source.CopyTo(&copy), 0);
  EXPECT_FLOAT_EQ(copy.Color().g, 0.5f);
  EXPECT_EQ(copy.Intensity(), 5.0);
  EXPECT_EQ(copy.Radius(), 1.5);
  EXPECT_EQ(copy.ShadowAmbient(), -0.125);
  EXPECT_STREQ(copy.Name(), "Spot");
  // A plain copy leaves the light material behind; code that wants to share it has to hand it on
  // itself, as the next test does.
  EXPECT_EQ(copy.GetLightMaterial(), nullptr);
}

TEST(LightBase, TheLightMaterialIsShared) {
  C3dBaseMaterial* material = C3dBaseMaterial::Create();
  ASSERT_NE(material, nullptr);
  {
    TestLight a;
    {
      // The inner scope makes b let go of the material while a still holds it.
      TestLight b;
      // The setter itself adds the use, so the test never touches the count.
      a.SetLightMaterial(material);
      b.SetLightMaterial(a.GetLightMaterial());  // handed on, as converting a light does
      EXPECT_EQ(material->UseCount(), 2);
      // Setting the material already held must not add a second use, or the count would never
      // return to 0 and the material would not be deleted.
      b.SetLightMaterial(material);  // the same one again: no change
      EXPECT_EQ(material->UseCount(), 2);
    }
    EXPECT_EQ(material->UseCount(), 1) << "the second holder let go";
    EXPECT_EQ(a.GetLightMaterial(), material);
  }
  // The last holder deleted it; nothing to check but that the sanitizer build sees no leak.
}

TEST(LightBase, IlluminateFiltersByTheGelUnlessTheIntensityIsZero) {
  struct Case {
    double factor;
    bool withGel;
    double intensity;
    CRGBColor colour;
  };
  // Together with the intensity of -1 below, these are values that no case expects, so a call that
  // left its outputs untouched would be noticed.
  const CRGBColor passed(9.0f, 9.0f, 9.0f);
  // The gel multiplies channel by channel: 0.25 * 0.5 = 0.125, 0.5 * 1 = 0.5 and 0.75 * 0.25 =
  // 0.1875. The factor acts on the intensity alone, so 0.5 turns 5 into 2.5 with the same colour.
  const Case cases[] = {
      {1.0, true, 5.0, CRGBColor(0.125f, 0.5f, 0.1875f)},
      {0.5, true, 2.5, CRGBColor(0.125f, 0.5f, 0.1875f)},
      {0.0, true, 0.0, CRGBColor(0.25f, 0.5f, 0.75f)},  // light colour, unfiltered
      {1.0, false, 5.0, CRGBColor(0.25f, 0.5f, 0.75f)},
  };
  for (const Case& c : cases) {
    TestLight light;
    SetUpLight(light);
    light.factor = c.factor;
    if (c.withGel) {
      C3dBaseMaterial* gel = C3dBaseMaterial::Create();
      ASSERT_NE(gel, nullptr);
      float* diffuse = gel->ColorChannel(0).value;
      diffuse[0] = 0.5f;
      diffuse[1] = 1.0f;
      diffuse[2] = 0.25f;
      // The gel is the light's ordinary material, set through SetMaterial; the light material of
      // the tests above is a separate thing.
      light.SetMaterial(gel);
    }
    CRGBColor colour = passed;
    double intensity = -1.0;
    light.Illuminate(nullptr, C3dVector(0.0, 0.0, 0.0), colour, intensity);
    EXPECT_EQ(intensity, c.intensity) << c.factor;
    EXPECT_FLOAT_EQ(colour.r, c.colour.r) << c.factor;
    EXPECT_FLOAT_EQ(colour.g, c.colour.g) << c.factor;
    EXPECT_FLOAT_EQ(colour.b, c.colour.b) << c.factor;
  }
}

TEST(LightBase, RecordLayoutAndRoundTrip) {
  LightDocument doc;
  TestLight written;
  SetUpLight(written);
  ASSERT_EQ(written.WriteElement(&doc.env, &doc.buffer), 0);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(doc.env.GetEntryBytes(CResRef(kLightClass, written.Id()), bytes));
  ASSERT_EQ(bytes.size(), written.GetRecordSize());
  // Counted back from the end of the entry, so it holds only while the light's part is the last
  // thing stored; the size check above ties the entry to the record size used in that sum.
  const uint32_t at = LightPartOffset(written);

  // The reads below follow the stored order, and each one moves the reader on, so none can be left
  // out or swapped. Version, colour and the three doubles take 4 + 12 + 24 = 40 bytes.
  CByteReader in(bytes.data() + at, C3dLight::kLightRecordSize, Endian::Little);
  EXPECT_EQ(in.U32(), 1u) << "version";
  EXPECT_EQ(in.F32(), 0.25f);
  EXPECT_EQ(in.F32(), 0.5f);
  EXPECT_EQ(in.F32(), 0.75f);
  EXPECT_EQ(in.F64(), 5.0);
  EXPECT_EQ(in.F64(), 1.5);
  EXPECT_EQ(in.F64(), -0.125);
  // The first two of these words are the kind and id of the light material, at offset 40.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(in.U32(), 0u) << "no light material, no keyed tracks: word " << i;
  // The six words end at 40 + 24 = 64; the rest of the light's part has to be written as zeros.
  for (uint32_t i = 64; i < C3dLight::kLightRecordSize; ++i)
    ASSERT_EQ(bytes[at + i], 0) << "reserved byte " << i;

  TestLight read;
  ASSERT_EQ(read.ReadElement(&doc.env, &doc.buffer, written.Id()), 0);
  EXPECT_EQ(read.Color().b, 0.75f);
  EXPECT_EQ(read.Intensity(), 5.0);
  EXPECT_EQ(read.Radius(), 1.5);
  EXPECT_EQ(read.ShadowAmbient(), -0.125);
  EXPECT_EQ(read.GetLightMaterial(), nullptr) << "kind 0 and id 0 make no light material";
  EXPECT_EQ(read.GetLightReadState(), nullptr) << "the read state lives only during the read";
  EXPECT_FALSE(read.HasTracks());
}

TEST(LightBase, ReadsTheOtherByteOrder) {
  LightDocument doc;
  TestLight written;
  SetUpLight(written);
  ASSERT_EQ(written.WriteElement(&doc.env, &doc.buffer), 0);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(doc.env.GetEntryBytes(CResRef(kLightClass, written.Id()), bytes));
  const uint32_t at = LightPartOffset(written);
  MakeBigEndian(bytes, at);
  // Replaces the entry under the same name and id, so the read below meets the reversed bytes.
  ASSERT_TRUE(
      doc.env.PutEntryBytes(CResRef(kLightClass, written.Id()), bytes.data(), uint32_t(bytes.size())));

  TestLight read;
  // A fresh buffer, because doc.buffer has already been used to write the earlier bytes.
  CSubscriber buffer(CSuCreation(&doc.env, 0));
  ASSERT_EQ(read.ReadElement(&doc.env, &buffer, written.Id()), 0);
  // Whether the entry was swapped can still be asked after the read is over.
  EXPECT_TRUE(read.RecordIsSwapped());
  EXPECT_EQ(read.Color().r, 0.25f);
  EXPECT_EQ(read.Color().g, 0.5f);
  EXPECT_EQ(read.Intensity(), 5.0) << "doubles swap as whole 8-byte values";
  EXPECT_EQ(read.Radius(), 1.5);
  EXPECT_EQ(read.ShadowAmbient(), -0.125);
}

TEST(LightBase, TheLightMaterialTravelsAsItsOwnEntry) {
  LightDocument doc;
  TestLight written;
  SetUpLight(written);
  C3dBaseMaterial* material = C3dBaseMaterial::Create();
  ASSERT_NE(material, nullptr);
  written.SetLightMaterial(material);
  ASSERT_EQ(written.WriteElement(&doc.env, &doc.buffer), 0);
  // The test gave the material no id, yet it must have one after the write, since the light's
  // entry refers to it by that number.
  ASSERT_NE(material->Id(), 0);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(doc.env.GetEntryBytes(CResRef(kLightClass, written.Id()), bytes));
  // 40 is where the version, the colour and the three doubles end. The kind comes first, then the
  // id.
  CByteReader in(bytes.data() + LightPartOffset(written) + 40, 8, Endian::Little);
  EXPECT_EQ(in.U32(), material->GetKind());
  EXPECT_EQ(in.U32(), uint32_t(material->Id()));

  TestLight read;
  ASSERT_EQ(read.ReadElement(&doc.env, &doc.buffer, written.Id()), 0);
  ASSERT_NE(read.GetLightMaterial(), nullptr);
  // The light read back has a material object of its own with the stored id, used once, by that
  // light.
  EXPECT_EQ(read.GetLightMaterial()->Id(), material->Id());
  EXPECT_EQ(read.GetLightMaterial()->UseCount(), 1);

  // A light material whose entry is missing ends the read with the material's error.
  ASSERT_TRUE(doc.env.RemoveResEntry(CResRef("C3dBaseMaterial", material->Id())));
  // The light's own entry is still whole here; only the entry it points to is gone.
  TestLight broken;
  CSubscriber buffer(CSuCreation(&doc.env, 0));
  EXPECT_NE(broken.ReadElement(&doc.env, &buffer, written.Id()), 0);
  // A read that fails can leave its state on the light, so the caller discards it. After a good
  // read it is already gone.
  broken.DiscardReadState();
  EXPECT_EQ(broken.GetLightReadState(), nullptr);
}

TEST(LightBase, ShortEntriesAreRefused) {
  LightDocument doc;
  TestLight written;
  SetUpLight(written);
  ASSERT_EQ(written.WriteElement(&doc.env, &doc.buffer), 0);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(doc.env.GetEntryBytes(CResRef(kLightClass, written.Id()), bytes));
  // Each cut is taken from the full bytes, so the cuts do not add up. Even one byte missing at the
  // very end is refused, and so is an entry that stops where the light's part should begin.
  for (uint32_t cut : {1u, 64u, C3dLight::kLightRecordSize}) {
    ASSERT_TRUE(doc.env.PutEntryBytes(CResRef(kLightClass, written.Id()), bytes.data(),
                                      uint32_t(bytes.size() - cut)));
    TestLight read;
    CSubscriber buffer(CSuCreation(&doc.env, 0));
    EXPECT_EQ(read.ReadElement(&doc.env, &buffer, written.Id()), 2) << cut << " bytes short";
  }
}

TEST(LightBase, OutOfMemoryForTheReadStateIsReported) {
  LightDocument doc;
  TestLight written;
  SetUpLight(written);
  ASSERT_EQ(written.WriteElement(&doc.env, &doc.buffer), 0);
  // Find how many allocations a good read makes, then fail each one in turn: every failure is
  // an error, never a crash or a light read with half its values.
  int64_t failures = 0;
  // The value is the number of allocations allowed to succeed, so 0 fails the very first. If a
  // good read needed 3, the passes 0, 1 and 2 would fail and pass 3 would end the loop. The 64 is
  // only an upper limit.
  for (int64_t after = 0; after < 64; ++after) {
    TestLight read;
    CSubscriber buffer(CSuCreation(&doc.env, 0));
    CMemPool::FailAllocationsAfter(after);
    const int32_t result = read.ReadElement(&doc.env, &buffer, written.Id());
    // Switched off before the clean-up and the checks, so that nothing but the read itself runs
    // short of memory.
    CMemPool::StopFailing();
    // Called whatever the result was, so it also has to cope with a light that has no read state
    // left.
    read.DiscardReadState();
    if (result == 0) break;
    ++failures;
    EXPECT_EQ(result, 9) << "failure after " << after;
  }
  // Without this the test would pass even if the very first read succeeded and no failure was ever
  // tried.
  EXPECT_GT(failures, 0);
}

TEST(LightBase, ParameterNamesOnTheTimeLine) {
  CAppl appl;
  const std::filesystem::path data = TARNVALE_DATA_DIR;
  appl.SetApplFolder(data.parent_path().string());
  // The path is given relative to the application folder: for a data directory /x/data the folder
  // is /x and the argument "data/". The slash at the end is part of what is passed.
  ASSERT_EQ(LoadParamDescriptions((data.filename().string() + "/").c_str()), kResultOK);
  // Turns a missing name into its result code as text, so one column of expected strings covers
  // both outcomes.
  auto name = [](const C3dObject& o, int32_t p) {
    CMemBlock text;
    const int32_t result = o.GetParamName(p, text);
    return result == kResultOK ? std::string(reinterpret_cast<const char*>(text.Bytes()))
                               : std::to_string(result);
  };
  std::unique_ptr<C3dObject> cone(C3dConeLight::Create()), cube(C3dCubeLight::Create()),
      cyl(C3dCylLight::Create());
  // The light base has 11 parameters, 0 to 10, so a concrete light's own start at 11. The cone has
  // one and gives 6 at 12, while the cube has two and gives 6 only at 13.
  const struct {
    const C3dObject* light;
    int32_t parameter;
    const char* expected;  // a number: the result when there is no name
  } cases[] = {
      {cone.get(), 2, "Position"}, {cone.get(), 7, "Light colour"}, {cone.get(), 8, "Intensity"},
      {cone.get(), 9, "6"},        {cone.get(), 10, "6"},           {cone.get(), 11, "Fall-off"},
      {cone.get(), 12, "6"},       {cube.get(), 11, "Fall-off X"},  {cube.get(), 12, "Fall-off Y"},
      {cube.get(), 13, "6"},       {cyl.get(), 11, "Fall-off"},     {cyl.get(), 8, "Intensity"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(name(*c.light, c.parameter), c.expected) << c.light->GetClassName() << " " << c.parameter;
  // The descriptions are not held by any local object, so they have to be freed by hand or they
  // would still be loaded for the tests that run afterwards.
  FreeParamDescriptions();
}

}  // namespace
