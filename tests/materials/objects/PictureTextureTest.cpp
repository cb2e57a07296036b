// Picture textures and the picture lists: sampling with tiling and bump from alpha, the stored
// picture part, pictures shared by use count between lists and textures, and the shared list's
// replacement when a document is opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "materials/C3dBaseTexture.h"
#include "materials/C3dCImage.h"
#include "materials/C3dCImageList.h"
#include "materials/CMaterialHit.h"
#include "materials/CPictTexture.h"
#include "materials/C3dBaseMaterial.h"
#include "materials/texture/CTxtContext.h"
#include "materials/CTextureQuery.h"
#include "math/CMath.h"
#include "quorl/ByteOrder.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "scene/animation/ElementIds.h"
#include "support/TestObject.h"

namespace {

struct Document {
  Document() : buffer(CSuCreation(&env, 0)) {}
  CResourceEnv env{MakeFourCC("Tnv3"), MakeFourCC("TFil")};
  CSubscriber buffer;
};

// The shared list for one test, gone again afterwards.
class SharedPictures : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(C3dBaseTexture::CreatePictureList(), 0); }
  void TearDown() override { C3dBaseTexture::DeletePictureList(); }
};

constexpr uint32_t Pixel(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// A 4 x 4 picture whose pixel (c, r) has red 10c + r + 1, green 40 + c, blue 80 + r and alpha
// 16 (c + 4r) + 3, so every pixel and every neighbour difference is told apart.
C3dCImage* FourByFour() {
  auto* picture = new C3dCImage;
  EXPECT_EQ(picture->Create(4, 4), 0);
  for (int32_t r = 0; r < 4; ++r)
    for (int32_t c = 0; c < 4; ++c)
      picture->SetPixel(c, r, Pixel(16 * (c + 4 * r) + 3, 10 * c + r + 1, 40 + c, 80 + r));
  return picture;
}

CTextureQuery QueryAt(double u, double v, uint8_t mode = 0) {
  CTextureQuery q;
  q.mode = mode;
  q.point[0] = u;
  q.point[1] = v;
  return q;
}

uint32_t ColourOf(const CTextureQuery& q) {
  auto byte = [](float f) { return uint32_t(f / 0.003921569f + 0.5f); };
  return (uint32_t(byte(float(q.value))) << 24) | (byte(q.color[0]) << 16) | (byte(q.color[1]) << 8) |
         byte(q.color[2]);
}

TEST_F(SharedPictures, SamplingFollowsTheWrapRules) {
  C3dCImage* picture = FourByFour();
  CPictTexture* t = nullptr;
  ASSERT_EQ(CPictTexture::CreateWithImage(t, picture), 0);
  EXPECT_EQ(picture->UseCount(), 1);
  const double hit[3] = {0, 0, 0};
  CTxtContext context;  // read by procedural textures only
  auto at = [&](int32_t c, int32_t r) { return picture->Pixel(c, r); };
  struct Case {
    double u, v;
    uint32_t expected;
    const char* what;
  } cases[] = {
      {0.5, 0.5, at(2, 2), "the middle samples pixel (2, 2) with no blend"},
      {1.5, 0.5, at(2, 2), "one tile to the right"},
      {0.25, 0.75, at(1, 1), "x = 1, y = 1"},
      {1.25, 0.75, at(1, 1), "u = 1.25 wraps to u = 0.25"},
      {0.25, 1.0, at(1, 0), "v = 1 is the top row"},
      {-0.75, 0.75, at(1, 1), "a negative u tiles seamlessly"},
      {-0.25, 0.75, at(3, 1), "just left of 0 is the last column"},
      {0.25, -0.25, at(1, 1), "a negative v tiles seamlessly (y = 5)"},
      {0.875, 0.75, LerpPixel(at(3, 1), at(0, 1), 0.5), "the last column blends with column 0"},
      {0.875, 0.625, LerpPixel(LerpPixel(at(3, 1), at(0, 1), 0.5), LerpPixel(at(3, 2), at(0, 2), 0.5), 0.5),
       "the lower row uses the same two columns"},
      {0.125, 0.125, LerpPixel(LerpPixel(at(0, 3), at(1, 3), 0.5), LerpPixel(at(0, 0), at(1, 0), 0.5), 0.5),
       "the last row blends with row 0"},
  };
  for (const Case& c : cases) {
    CTextureQuery q = QueryAt(c.u, c.v);
    ASSERT_EQ(t->Evaluate(q, hit, context), 0);
    EXPECT_EQ(ColourOf(q), c.expected) << c.what;
    CTextureQuery tile = QueryAt(c.u - 2.0, c.v + 3.0);
    ASSERT_EQ(t->Evaluate(tile, hit, context), 0);
    EXPECT_EQ(ColourOf(tile), c.expected) << c.what << ", two tiles over";
  }
  delete t;
}

TEST(PictureTexture, LerpPixelByBytes) {
  const uint32_t a = Pixel(0, 100, 7, 255), b = Pixel(255, 50, 7, 0);
  EXPECT_EQ(LerpPixel(a, b, -0.5), a);
  EXPECT_EQ(LerpPixel(a, b, 0.0), a);
  EXPECT_EQ(LerpPixel(a, b, 1.0), b);
  EXPECT_EQ(LerpPixel(a, b, 0.5), Pixel(127, 75, 7, 127)) << "each byte truncated toward zero";
  EXPECT_EQ(LerpPixel(a, b, 0.1), Pixel(25, 95, 7, 229));
}

TEST_F(SharedPictures, ValueAndBumpFromAlpha) {
  auto* picture = new C3dCImage;
  ASSERT_EQ(picture->Create(2, 2), 0);
  picture->SetPixel(0, 0, Pixel(255, 255, 0, 0));
  picture->SetPixel(1, 0, Pixel(155, 0, 0, 0));
  picture->SetPixel(0, 1, Pixel(55, 0, 0, 0));
  picture->SetPixel(1, 1, Pixel(0, 0, 0, 0));
  CPictTexture* t = nullptr;
  ASSERT_EQ(CPictTexture::CreateWithImage(t, picture), 0);
  const double hit[3] = {0, 0, 0};
  CTxtContext context;  // read by procedural textures only
  CTextureQuery q = QueryAt(0.0, 1.0, CTextureQuery::kBumpQuery);
  ASSERT_EQ(t->Evaluate(q, hit, context), 0);
  EXPECT_GT(q.value, 1.0) << "opaque is slightly more than 1";
  EXPECT_LT(q.value, 1.000001);
  EXPECT_FLOAT_EQ(q.color[0], 255 * 0.003921569f);
  struct Case {
    int32_t mapping;
    double gradient[3];
  } cases[] = {
      {0, {100 / 255.0, -200 / 255.0, 0.0}},
      {1, {100 / 255.0, -200 / 255.0, 0.0}},
      {2, {100 / 255.0 * 1.0, -200 / 255.0 * 3.0, 100 / 255.0 * 2.0}},
  };
  for (const Case& c : cases) {
    t->SetMapping(c.mapping, 0);
    CTextureQuery b = QueryAt(0.0, 1.0, CTextureQuery::kBumpQuery);
    b.tangentU[0] = 1.0;
    b.tangentU[2] = 2.0;
    b.tangentV[1] = 3.0;
    b.gradient[2] = 9.0;
    ASSERT_EQ(t->Evaluate(b, hit, context), 0);
    for (int i = 0; i < 3; ++i)
      EXPECT_DOUBLE_EQ(b.gradient[i], c.gradient[i]) << "mapping " << c.mapping << " " << i;
  }
  CTextureQuery plain = QueryAt(0.0, 1.0);
  plain.gradient[0] = 7.0;
  ASSERT_EQ(t->Evaluate(plain, hit, context), 0);
  EXPECT_EQ(plain.gradient[0], 7.0) << "colour queries leave the gradient alone";

  t->SetImage(nullptr);
  CTextureQuery none = QueryAt(0.5, 0.5);
  none.value = -1.0;
  ASSERT_EQ(t->Evaluate(none, hit, context), 0);
  EXPECT_EQ(none.value, -1.0) << "without a picture nothing is written";
  delete t;
}

// Reverses one field of `width` bytes at `at`, `count` times in a row.
void Flip(std::vector<uint8_t>& b, size_t at, size_t width, size_t count = 1) {
  for (size_t i = 0; i < count; ++i)
    std::reverse(b.begin() + at + i * width, b.begin() + at + (i + 1) * width);
}

TEST_F(SharedPictures, UseCountsAcrossTheListAndTextures) {
  Document doc;
  C3dCImageList* list = C3dCImageList::Shared();
  ASSERT_NE(list, nullptr);
  C3dCImage* picture = nullptr;
  ASSERT_EQ(list->NewImage(picture, 4, 4), 0);
  picture->SetPixel(1, 2, Pixel(9, 8, 7, 6));
  EXPECT_EQ(picture->ResourceId(), picture->Identity());
  CPictTexture* a = nullptr;
  ASSERT_EQ(CPictTexture::CreateWithImage(a, picture), 0);
  a->SetName("Bark");
  ASSERT_EQ(a->WriteElement(&doc.env, &doc.buffer), 0);
  EXPECT_STREQ(picture->Name(), "Bark") << "an unnamed picture takes the texture's name";
  CPictTexture* b = nullptr;
  ASSERT_EQ(CPictTexture::CreateWithImage(b, picture), 0);
  ASSERT_NE(a->Id(), b->Id());
  ASSERT_EQ(b->WriteElement(&doc.env, &doc.buffer), 0) << "the picture's entry exists: stored once";
  EXPECT_EQ(doc.env.ResTypeIds("C3dCImage").size(), 1u);
  EXPECT_EQ(picture->UseCount(), 3);
  const int32_t stored = picture->ResourceId();
  const int32_t ids[2] = {a->Id(), b->Id()};
  delete a;
  delete b;
  EXPECT_EQ(picture->UseCount(), 1) << "the list's use is left";

  // An opening that succeeds, reading the file as a whole as an opening does: both textures
  // show one loaded picture; the old list and its picture go.
  ASSERT_EQ(C3dCImageList::BeginReplacingShared(), 0);
  CPictTexture* read[2] = {CPictTexture::Create(), CPictTexture::Create()};
  C3dCImage* loaded = nullptr;
  {
    C3dCImageList::FileRead opening(C3dCImageList::Shared(), &doc.env);
    for (int i = 0; i < 2; ++i) ASSERT_EQ(read[i]->ReadElement(&doc.env, &doc.buffer, ids[i]), 0);
    loaded = read[0]->Image();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(read[1]->Image(), loaded) << "one picture for one stored id";
    EXPECT_EQ(loaded->UseCount(), 3) << "the list and two textures";
    EXPECT_NE(loaded->Identity(), stored);
    EXPECT_EQ(loaded->ResourceId(), loaded->Identity()) << "the stored id names no picture of the list";
    EXPECT_EQ(loaded->Pixel(1, 2), Pixel(9, 8, 7, 6));
    EXPECT_STREQ(loaded->Name(), "Bark");
  }
  // Read without a read of the file going on, a texture's picture is its own: never one of the
  // list that the stored id happens to name.
  CPictTexture* alone = CPictTexture::Create();
  ASSERT_EQ(alone->ReadElement(&doc.env, &doc.buffer, ids[0]), 0);
  ASSERT_NE(alone->Image(), nullptr);
  EXPECT_NE(alone->Image(), loaded);
  EXPECT_EQ(alone->Image()->Pixel(1, 2), Pixel(9, 8, 7, 6));
  ASSERT_EQ(C3dCImageList::Shared()->ReleaseImage(alone->Image()), 0);
  delete alone;
  C3dCImageList::FinishReplacingShared(true);
  EXPECT_NE(C3dCImageList::Shared(), list);
  EXPECT_EQ(loaded->ResourceId(), loaded->Identity()) << "stored ids are not kept after opening";
  delete read[0];
  delete read[1];
  EXPECT_EQ(loaded->UseCount(), 1);

  // An opening that fails: the old list comes back; a texture still showing a picture of the
  // dropped list keeps it alive.
  C3dCImageList* before = C3dCImageList::Shared();
  ASSERT_EQ(C3dCImageList::BeginReplacingShared(), 0);
  CPictTexture* half = CPictTexture::Create();
  ASSERT_EQ(half->ReadElement(&doc.env, &doc.buffer, ids[0]), 0);
  C3dCImageList::FinishReplacingShared(false);
  EXPECT_EQ(C3dCImageList::Shared(), before) << "a failed open restores the old list";
  ASSERT_NE(half->Image(), nullptr);
  EXPECT_EQ(half->Image()->UseCount(), 1);
  EXPECT_EQ(half->Image()->Pixel(1, 2), Pixel(9, 8, 7, 6));
  delete half;

  // A stored id that names no picture: 6.
  ASSERT_TRUE(doc.env.RemoveResEntry(CResRef("C3dCImage", stored)));
  C3dCImageList* fresh = nullptr;
  ASSERT_EQ(C3dCImageList::BeginReplacingShared(), 0);
  fresh = C3dCImageList::Shared();
  CPictTexture* orphan = CPictTexture::Create();
  EXPECT_EQ(orphan->ReadElement(&doc.env, &doc.buffer, ids[0]), 6);
  EXPECT_EQ(orphan->Image(), nullptr);
  EXPECT_EQ(fresh->Count(), 0);
  delete orphan;
  C3dCImageList::FinishReplacingShared(false);
}

TEST_F(SharedPictures, ListOperations) {
  C3dCImageList* own = nullptr;
  ASSERT_EQ(C3dCImageList::Create(own), 0);
  C3dCImage* p = nullptr;
  ASSERT_EQ(own->NewImage(p, 2, 3), 0);
  EXPECT_EQ(p->Width(), 2);
  EXPECT_EQ(p->UseCount(), 1);
  C3dCImage* q = nullptr;
  EXPECT_NE(own->NewImage(q, -1, 3), 0);
  EXPECT_EQ(q, nullptr);
  EXPECT_EQ(own->Count(), 1);
  auto* stranger = new C3dCImage;
  stranger->AddUse();
  EXPECT_EQ(own->ReleaseImage(stranger), 6);
  EXPECT_EQ(stranger->UseCount(), 1) << "a picture not in the list is left alone";
  ASSERT_EQ(own->AddImage(stranger), 0);
  EXPECT_EQ(stranger->UseCount(), 2);
  EXPECT_EQ(own->ReleaseImage(p), 0);
  EXPECT_EQ(own->Count(), 1);
  EXPECT_EQ(own->At(0), stranger) << "later pictures move up";

  // Random ids: the first non-zero draw on a file without pictures, a free one otherwise.
  Document doc;
  CMath::gs() = CRndSeed{4242, 0, 0};
  CRndSeed copy = CMath::gs();
  int32_t first = 0;
  while (first == 0) first = CMath::random_(copy);
  own->AssignImageIds(&doc.env);
  EXPECT_EQ(stranger->ResourceId(), first);
  ASSERT_EQ(C3dCImageList::StoreImage(&doc.env, *stranger), 0);
  CMath::gs() = CRndSeed{4242, 0, 0};
  own->AssignImageIds(&doc.env);
  EXPECT_NE(stranger->ResourceId(), first) << "an id the file uses is drawn again";
  EXPECT_NE(stranger->ResourceId(), 0);
  stranger->DropUse(stranger);
  delete own;
}

TEST_F(SharedPictures, StoredPartsInEitherByteOrder) {
  Document doc;
  C3dCImage* picture = FourByFour();
  picture->SetName("Moss");
  CPictTexture* t = nullptr;
  ASSERT_EQ(CPictTexture::CreateWithImage(t, picture), 0);
  EXPECT_STREQ(t->Name(), "Moss");
  EXPECT_EQ(t->MappingMode(), 2);
  EXPECT_EQ(t->Scale().x, 0.0);
  EXPECT_EQ(t->GetRecordSize(), 264u + 236u + 136u);
  ASSERT_EQ(t->WriteElement(&doc.env, &doc.buffer), 0);
  std::vector<uint8_t> e, p;
  ASSERT_TRUE(doc.env.GetEntryBytes(CResRef("CPictTexture", t->Id()), e));
  ASSERT_EQ(e.size(), t->GetRecordSize());
  CByteReader in(e.data() + 500, 8);
  EXPECT_EQ(in.U32(), 1u);
  EXPECT_EQ(in.I32(), picture->ResourceId());
  for (size_t i = 508; i < e.size(); ++i) ASSERT_EQ(e[i], 0) << "reserved " << i;
  ASSERT_TRUE(doc.env.GetEntryBytes(CResRef("C3dCImage", picture->ResourceId()), p));
  ASSERT_EQ(p.size(), 16u + 64u);

  // The other byte order, field by field: the element's words and doubles, the picture's head
  // and pixel words.
  Flip(e, 0, 4, 2);
  Flip(e, 264, 4, 3);
  Flip(e, 276, 8, 10);
  Flip(e, 356, 4, 5);
  Flip(e, 500, 4, 2);
  Flip(p, 0, 4, 4 + 16);
  ASSERT_TRUE(doc.env.PutEntryBytes(CResRef("CPictTexture", t->Id()), e.data(), uint32_t(e.size())));
  ASSERT_TRUE(
      doc.env.PutEntryBytes(CResRef("C3dCImage", picture->ResourceId()), p.data(), uint32_t(p.size())));
  ASSERT_EQ(C3dCImageList::BeginReplacingShared(), 0);
  CPictTexture* read = CPictTexture::Create();
  ASSERT_EQ(read->ReadElement(&doc.env, &doc.buffer, t->Id()), 0);
  EXPECT_TRUE(read->RecordIsSwapped());
  EXPECT_EQ(read->MappingMode(), 2);
  EXPECT_EQ(read->PictureId(), picture->ResourceId());
  ASSERT_NE(read->Image(), nullptr);
  for (int32_t r = 0; r < 4; ++r)
    for (int32_t c = 0; c < 4; ++c)
      EXPECT_EQ(read->Image()->Pixel(c, r), picture->Pixel(c, r)) << c << "," << r;

  // Picture entries that do not match their size are refused.
  for (int32_t cut : {1, 4, -4}) {
    std::vector<uint8_t> bad = p;
    bad.resize(size_t(int64_t(p.size()) - cut));
    ASSERT_TRUE(
        doc.env.PutEntryBytes(CResRef("C3dCImage", picture->ResourceId()), bad.data(), uint32_t(bad.size())));
    C3dCImageList* own = nullptr;
    ASSERT_EQ(C3dCImageList::Create(own), 0);
    EXPECT_EQ(own->LoadImage(&doc.env, picture->ResourceId()), 2) << cut;
    EXPECT_EQ(own->Count(), 0);
    delete own;
  }
  delete read;
  C3dCImageList::FinishReplacingShared(false);

  C3dBaseTexture* copy = nullptr;
  ASSERT_EQ(t->Clone(copy), 0);
  EXPECT_EQ(picture->UseCount(), 2);
  EXPECT_TRUE(t->IsSameAs(*copy));
  C3dCImage* twin = FourByFour();
  CPictTexture* lookalike = nullptr;
  ASSERT_EQ(CPictTexture::CreateWithImage(lookalike, twin), 0);
  EXPECT_FALSE(t->IsSameAs(*lookalike)) << "an equal-looking but separate picture";
  delete lookalike;
  delete copy;
  delete t;
}

// The first mapping kind divides the object point by the box's extent and the sampler puts the
// picture's corner at u = v = 0: on an object centred on its origin a picture lands half a tile
// off. Stored documents keep that (their offset is read as it was written); a picture texture
// newly put on a channel gets the offset that shows its picture whole in the middle, and keeps
// it centred through a change of mapping until the user moves it.
TEST_F(SharedPictures, ANewPictureShowsInTheMiddleAStoredOneStaysWhereItWas) {
  TestObject object;  // the box -1..1
  CMaterialHit hit;
  hit.object = &object;
  hit.objectPoint = C3dVector(0.0, 0.0, 0.0);
  C3dCImage* picture = FourByFour();
  CTxtContext context;
  auto middle = [&](const CPictTexture& t) {
    CTextureQuery q;
    C3dBaseMaterial::ComputeTextureCoords(hit, q, t);
    t.Evaluate(q, nullptr, context);
    return ColourOf(q);
  };
  // A stored document's texture: the first mapping, no offset.
  Document doc;
  CPictTexture* stored = nullptr;
  ASSERT_EQ(CPictTexture::CreateWithImage(stored, picture), 0);
  stored->SetMapping(C3dBaseTexture::kMapObjectBox, 0);
  ASSERT_EQ(stored->WriteElement(&doc.env, &doc.buffer), 0);
  CPictTexture* read = CPictTexture::Create();
  ASSERT_EQ(read->ReadElement(&doc.env, &doc.buffer, stored->Id()), 0);
  EXPECT_EQ(read->Offset().x, 0.0);
  EXPECT_EQ(read->Offset().z, 0.0);
  EXPECT_EQ(middle(*read), picture->Pixel(0, 0)) << "a stored picture keeps its corner in the middle";

  // A new one: put on a channel with the default mapping, then the first mapping chosen.
  CPictTexture* fresh = nullptr;
  ASSERT_EQ(CPictTexture::CreateWithImage(fresh, picture), 0);
  fresh->CentreOnObject();
  EXPECT_EQ(fresh->Offset().x, 0.0) << "the surface mapping needs no offset";
  fresh->SetMappingKeepingCentre(C3dBaseTexture::kMapObjectBox, 0);
  EXPECT_EQ(middle(*fresh), picture->Pixel(2, 2)) << "the picture's middle in the object's middle";
  // Back to the surface mapping: the offset follows while the user has not moved it.
  fresh->SetMappingKeepingCentre(C3dBaseTexture::kMapSurface, 0);
  EXPECT_EQ(fresh->Offset().x, 0.0);
  // An offset the user chose stays through a change of mapping.
  fresh->SetOffset(C3dVector(0.25, 0.0, 0.75));
  fresh->SetMappingKeepingCentre(C3dBaseTexture::kMapObjectBox, 0);
  EXPECT_EQ(fresh->Offset().x, 0.25);
  EXPECT_EQ(fresh->Offset().z, 0.75);
  delete fresh;
  delete read;
  delete stored;
}

TEST(PictureTexture, InvertingAlphaTwiceRestores) {
  C3dCImage* picture = FourByFour();
  const uint32_t before = picture->Pixel(2, 3);
  ASSERT_TRUE(InvertImageAlpha(*picture));
  EXPECT_EQ(picture->Pixel(2, 3), (before & 0xffffff) | ((255 - (before >> 24)) << 24));
  ASSERT_TRUE(InvertImageAlpha(*picture));
  EXPECT_EQ(picture->Pixel(2, 3), before);
  C3dCImage empty;
  EXPECT_TRUE(InvertImageAlpha(empty));
  delete picture;
}

}  // namespace
