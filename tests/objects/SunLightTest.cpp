// The sun: its defaults, the derived light it reports, its parameters and their tracks (never
// the placement), the renormalised sun vector, copies of whole suns and stored entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "math/C3dMatrix.h"
#include "math/CRay.h"
#include "objects/C3dSunLight.h"
#include "quorl/ByteOrder.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/ElementIds.h"
#include "support/RecordingWireView.h"
#include "EntryBytes.h"
#include "ShapeTestSupport.h"

namespace {

// Checks the sun light through its public interface: what a new sun holds, what it lights points
// with, which parameters take keys, and what survives a copy or a stored entry. The sun's own
// settings and the derived light are separate values, and Illuminate hands out the derived ones.
// MakeSun takes ownership of the object behind the base pointer that Create returns. In the entry
// tests a sun gets an id and is written to an EntryDocument, then its bytes are fetched and may be
// altered and put back before a fresh sun reads them.
std::unique_ptr<C3dSunLight> MakeSun() {
  return std::unique_ptr<C3dSunLight>(static_cast<C3dSunLight*>(C3dSunLight::Create()));
}

// Compares without a tolerance: the channels are either handed back as stored or interpolate to 0,
// 0.5 and 1, which floats hold exactly.
bool SameColor(const CRGBColor& a, const CRGBColor& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

TEST(SunLight, NewSunDefaults) {
  auto sun = MakeSun();
  ASSERT_TRUE(sun);
  EXPECT_EQ(sun->GetKind(), MakeFourCC("sunl"));
  EXPECT_EQ(sun->GetFamily(), MakeFourCC("lght"));
  EXPECT_STREQ(sun->GetClassName(), "C3dSunLight");
  EXPECT_TRUE(sun->IsSunLight());
  EXPECT_EQ(sun->GetParamCount(), 14);
  // The final 64 bytes are the sun's own block at the end of the record, which the entry tests
  // below read and cut.
  EXPECT_EQ(sun->GetRecordSize(), C3dLight::kLightRecordSize + C3dObject::kObjectRecordSize + 264 + 64);
  // This is (4, 3, -2) divided by its length, the square root of 29: 4 / 5.38516 = 0.74278.
  const C3dVector expected(0.7427813527082074, 0.5570860145311555, -0.3713906763541037);
  EXPECT_TRUE(VectorNear(sun->SunVector(), expected, 1e-15));
  EXPECT_TRUE(VectorNear(sun->LightDirection(), expected, 1e-15));
  const CRGBColor white(1.0f, 1.0f, 1.0f);
  for (const CRGBColor* c : {&sun->DiscColor(), &sun->HaloColor(), &sun->LightColor(), &sun->Color()})
    EXPECT_TRUE(SameColor(*c, white));
  EXPECT_EQ(sun->Intensity(), 1.0);
  EXPECT_EQ(sun->LightIntensity(), 1.0);
  EXPECT_FALSE(sun->IsTargetable());
}

TEST(SunLight, HasNoBodyAndLightsEveryPointAlike) {
  auto sun = MakeSun();
  sun->SetColor(CRGBColor(0.1f, 0.2f, 0.3f));  // not what the sun lights with
  sun->SetIntensity(7.0);
  sun->SetDerivedLight(C3dVector(0, 1, 0), CRGBColor(1.0f, 0.9f, 0.5f), 2.5);
  for (const C3dVector& p : {C3dVector(0, 0, 0), C3dVector(1e6, -5, 3), C3dVector(-2, 100, 0.5)}) {
    // Both outputs start at zero, so a call that left them alone would fail. The null context
    // shows that the sun needs nothing from the scene to light a point.
    CRGBColor colour(0.0f, 0.0f, 0.0f);
    double intensity = 0.0;
    sun->Illuminate(nullptr, p, colour, intensity);
    EXPECT_TRUE(SameColor(colour, CRGBColor(1.0f, 0.9f, 0.5f)));
    EXPECT_EQ(intensity, 2.5);
  }
  CRay ray(C3dVector(0, 0, 5), C3dVector(0, 0, -1), 0.0, CLocalHit::kNone);
  EXPECT_FALSE(sun->FirstHit(ray));
  // True reports that the call succeeded, not that it found a crossing, so the list itself is
  // checked as well.
  EXPECT_TRUE(sun->AllHits(ray, true));
  EXPECT_EQ(sun->Hits().Count(), 0u);
  RecordingWireView view;
  EXPECT_FALSE(sun->DrawWireframe(view, 16, false));
  EXPECT_TRUE(view.lines.empty());
  EXPECT_FALSE(sun->IsInside(C3dVector(0, 0, 0)));
  EXPECT_FALSE(sun->IsClosedShape());
  EXPECT_FALSE(sun->CanBeBoolean());
  EXPECT_FALSE(sun->IsUnbounded());
  EXPECT_EQ(sun->GetPolygonCount(), 0);
  C3dMatrix m;
  m.SetIdentity();
  m.Scale(2, 3, 4);
  C3dBox box;
  // There is nothing to hit, yet the sun still answers with a box: a cube from -1 to 1, scaled by
  // (2, 3, 4).
  sun->ComputeWorldBounds(box, m);
  EXPECT_TRUE(VectorNear(box.max, {2, 3, 4}, 0));
  EXPECT_TRUE(VectorNear(box.min, {-2, -3, -4}, 0));
}

TEST(SunLight, KeysNeverTouchThePlacement) {
  auto sun = MakeSun();
  bool changed = false;
  // -1 asks for keys on all parameters at once. The call succeeds even though some of them get no
  // track.
  ASSERT_EQ(sun->SetKey(0.0, changed, -1), 0);
  for (int32_t p = 0; p < sun->GetParamCount(); ++p) {
    CAnimTrack* track = sun->HasTracks() ? sun->Tracks().GetTrack(p) : nullptr;
    const bool keyable =
        p >= C3dLight::kParamColor && p != C3dLight::kParamRadius && p != C3dLight::kParamShadowAmbient;
    EXPECT_EQ(track != nullptr, keyable) << "parameter " << p;
  }
  // Asking for a placement key or track by name is quietly ignored: the result is 0, as for
  // success, so a caller cannot tell from it that nothing was keyed.
  ASSERT_EQ(sun->SetKey(1.0, changed, C3dObject::kParamPosition), 0);
  EXPECT_EQ(sun->Tracks().GetTrack(C3dObject::kParamPosition), nullptr);
  EXPECT_EQ(sun->CreateTrack(C3dObject::kParamOrient), 0);
  EXPECT_EQ(sun->Tracks().GetTrack(C3dObject::kParamOrient), nullptr);
}

TEST(SunLight, KeyedSunVectorComesBackUnitLength) {
  auto sun = MakeSun();
  bool changed = false;
  // The setter keeps the length it is given, so the keys have lengths 3 and 4. Evaluation mixes
  // them linearly and normalises afterwards: halfway is (2, 1.5, 0), of length 2.5, hence (0.8,
  // 0.6, 0). Normalising the keys first would give about (0.707, 0.707, 0).
  sun->SetSunVector(C3dVector(0, 3, 0));
  ASSERT_EQ(sun->SetKey(0.0, changed, C3dSunLight::kParamSunVector), 0);
  sun->SetSunVector(C3dVector(4, 0, 0));
  ASSERT_EQ(sun->SetKey(2.0, changed, C3dSunLight::kParamSunVector), 0);
  const struct {
    double time;
    C3dVector expected;
  } cases[] = {{0.0, {0, 1, 0}}, {2.0, {1, 0, 0}}, {1.0, {0.8, 0.6, 0}}};
  for (const auto& c : cases) {
    ASSERT_EQ(sun->Evaluate(c.time, changed, -1), 0);
    EXPECT_TRUE(VectorNear(sun->SunVector(), c.expected, 1e-12)) << c.time;
  }
  // Evaluating the placement does nothing, and leaves the vector as it is.
  sun->SetSunVector(C3dVector(0, 2, 0));
  ASSERT_EQ(sun->Evaluate(1.0, changed, C3dObject::kParamPosition), 0);
  EXPECT_TRUE(VectorNear(sun->SunVector(), {0, 2, 0}, 0));
}

TEST(SunLight, CopyFromTakesTheWholeSunButNotItsTracks) {
  auto source = MakeSun();
  source->SetColor(CRGBColor(0.5f, 0.5f, 0.25f));
  source->SetIntensity(3.0);
  source->SetShadowAmbient(0.125);
  source->SetDiscColor(CRGBColor(1.0f, 0.5f, 0.0f));
  source->SetHaloColor(CRGBColor(0.0f, 0.5f, 1.0f));
  source->SetSunVector(C3dVector(0, 1, 0));
  // The derived direction differs from the sun vector, so copying one into both would show.
  source->SetDerivedLight(C3dVector(0, 0, 1), CRGBColor(0.25f, 0.25f, 0.25f), 4.0);
  source->SetName("Sun");
  bool changed = false;
  // One track separates the two outcomes: the halo colour must reach the copy while its track must
  // not.
  ASSERT_EQ(source->SetKey(0.0, changed, C3dSunLight::kParamHaloColor), 0);
  auto sun = MakeSun();
  ASSERT_EQ(sun->CopyFrom(*source), 0);
  EXPECT_TRUE(SameColor(sun->Color(), source->Color()));
  EXPECT_EQ(sun->Intensity(), 3.0);
  EXPECT_EQ(sun->ShadowAmbient(), 0.125);
  EXPECT_TRUE(SameColor(sun->DiscColor(), source->DiscColor()));
  EXPECT_TRUE(SameColor(sun->HaloColor(), source->HaloColor()));
  EXPECT_TRUE(VectorNear(sun->SunVector(), {0, 1, 0}, 0));
  EXPECT_TRUE(VectorNear(sun->LightDirection(), {0, 0, 1}, 0));
  EXPECT_TRUE(SameColor(sun->LightColor(), CRGBColor(0.25f, 0.25f, 0.25f)));
  EXPECT_EQ(sun->LightIntensity(), 4.0);
  EXPECT_STREQ(sun->Name(), "Sun");
  EXPECT_FALSE(sun->HasTracks() && sun->Tracks().GetTrack(C3dSunLight::kParamHaloColor));
}

TEST(SunLight, EntriesRoundTripInBothByteOrders) {
  for (bool swap : {false, true}) {
    for (bool keyed : {false, true}) {
      SCOPED_TRACE(::testing::Message()
                   << (swap ? "other byte order" : "this byte order") << (keyed ? ", keyed" : ""));
      EntryDocument doc;
      auto written = MakeSun();
      // The id has to be set before writing, because the entry is looked up by class name and id.
      written->SetId(ElementIds::Allocate());
      written->SetDiscColor(CRGBColor(1.0f, 0.75f, 0.5f));
      written->SetHaloColor(CRGBColor(0.25f, 0.5f, 1.0f));
      written->SetSunVector(C3dVector(0.6, 0.8, 0));
      if (keyed) {
        // The two colours keyed to different values, so that mixing them up shows.
        bool changed = false;
        // k is 0 and then 1. The values of time 2 are set last, so they are also the current ones
        // that the record is checked against.
        for (double time : {0.0, 2.0}) {
          const float k = float(time / 2);
          written->SetDiscColor(CRGBColor(1.0f, k, 0.0f));
          written->SetHaloColor(CRGBColor(0.0f, 1.0f - k, 1.0f));
          written->SetSunVector(time == 0.0 ? C3dVector(0, 1, 0) : C3dVector(1, 0, 0));
          ASSERT_EQ(written->SetKey(time, changed, -1), 0);
        }
      }
      ASSERT_EQ(written->WriteElement(&doc.env, &doc.buffer), 0);
      const CResRef key(written->GetClassName(), written->Id());
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(doc.env.GetEntryBytes(key, bytes));
      ASSERT_EQ(bytes.size(), written->GetRecordSize());
      // Reading the block at fixed places pins the stored layout itself, which a round trip alone
      // would not: a four-byte 1, then the disc colour.
      CByteReader own(bytes.data() + bytes.size() - 64, 64, Endian::Little);
      EXPECT_EQ(own.I32(), 1);
      EXPECT_EQ(own.F32(), written->DiscColor().r);
      if (swap) {
        // Field widths of the sun's own block: the leading integer, six colour floats, three
        // doubles for the vector and three more four-byte values, 28 + 24 + 12 = 64 bytes. They
        // must follow the layout, or bytes would be reversed across field borders.
        bytes = SwappedEntry(bytes, true, {4, 4, 4, 4, 4, 4, 4, 8, 8, 8, 4, 4, 4});
        ASSERT_TRUE(doc.env.PutEntryBytes(key, bytes.data(), uint32_t(bytes.size())));
      }
      auto read = MakeSun();
      CSubscriber buffer(CSuCreation(&doc.env, 0));
      ASSERT_EQ(read->ReadElement(&doc.env, &buffer, written->Id()), 0);
      EXPECT_EQ(read->RecordIsSwapped(), swap);
      EXPECT_TRUE(SameColor(read->DiscColor(), written->DiscColor()));
      EXPECT_TRUE(SameColor(read->HaloColor(), written->HaloColor()));
      EXPECT_TRUE(VectorNear(read->SunVector(), written->SunVector(), 0));
      for (int32_t p = C3dSunLight::kParamDiscColor; p <= C3dSunLight::kParamSunVector; ++p)
        EXPECT_EQ(read->HasTracks() && read->Tracks().GetTrack(p) != nullptr, keyed) << p;
      if (keyed) {
        bool changed = false;
        // Time 1 is halfway: the moving colour channels reach 0.5, and the vector mixes to (0.5,
        // 0.5, 0) before it is normalised.
        ASSERT_EQ(read->Evaluate(1.0, changed, -1), 0);
        EXPECT_TRUE(SameColor(read->DiscColor(), CRGBColor(1.0f, 0.5f, 0.0f)));
        EXPECT_TRUE(SameColor(read->HaloColor(), CRGBColor(0.0f, 0.5f, 1.0f)));
        const double s = std::sqrt(0.5);
        EXPECT_TRUE(VectorNear(read->SunVector(), {s, s, 0}, 1e-12));
      }
    }
  }
}

TEST(SunLight, ShortEntriesAreRefused) {
  EntryDocument doc;
  auto written = MakeSun();
  written->SetId(ElementIds::Allocate());
  ASSERT_EQ(written->WriteElement(&doc.env, &doc.buffer), 0);
  const CResRef key(written->GetClassName(), written->Id());
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(doc.env.GetEntryBytes(key, bytes));
  // All three cuts fall within the sun's own 64 bytes: one byte, the last three four-byte values,
  // and the whole block. Each pass shortens the full original afresh.
  for (uint32_t cut : {1u, 12u, 64u}) {
    ASSERT_TRUE(doc.env.PutEntryBytes(key, bytes.data(), uint32_t(bytes.size() - cut)));
    auto read = MakeSun();
    CSubscriber buffer(CSuCreation(&doc.env, 0));
    EXPECT_EQ(read->ReadElement(&doc.env, &buffer, written->Id()), 2) << cut;
    read->DiscardReadState();
  }
}

}  // namespace
