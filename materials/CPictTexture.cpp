/*
 * Samples a shared picture as a repeating texture and moves it to and from element records. The
 * texture holds one counted use of its picture, changed only through SetImage, while the record
 * carries just the picture's id. Reading therefore takes the id first and then looks the picture
 * up or loads it; writing stores the picture first, so that the id is known. Evaluation finds the
 * four pixels around the point, blends them, and derives a bump gradient from their alpha bytes.
 */
#include "materials/CPictTexture.h"

#include <cmath>

#include "materials/C3dCImage.h"
#include "materials/C3dCImageList.h"
#include "materials/CTextureQuery.h"
#include "quorl/ByteOrder.h"
#include "quorl/CSpoolMem.h"
#include "scene/animation/ElementIds.h"

namespace {

constexpr float kByteScale = 0.003921569f;          // nearest float to 1/255
constexpr double kAlphaStep = 0.00392156862745098;  // 1/255

// The tile index of n: n mod N in 0..N-1 for every n, so the picture repeats without a seam on
// both sides of 0.
int32_t Wrap(int64_t n, int32_t size) {
  // C++ gives the remainder the sign of n: for size 4, -1 leaves -1, which becomes column 3.
  const int64_t r = n % size;
  return int32_t(r < 0 ? r + size : r);
}

}  // namespace

uint32_t LerpPixel(uint32_t a, uint32_t b, double t) {
  if (t <= 0.0) return a;
  if (t >= 1.0) return b;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int32_t x = int32_t((a >> shift) & 0xff);
    const int32_t y = int32_t((b >> shift) & 0xff);
    // The sum is cut to a whole number: from 10 to 20 at t = 0.25, 12.5 gives 12. Handling each
    // byte apart keeps one from carrying into the next.
    const int32_t v = x == y ? x : int32_t(double(x) + double(y - x) * t);
    out |= uint32_t(v & 0xff) << shift;
  }
  return out;
}

CPictTexture* CPictTexture::Create() { return NewElementWithDefaults<CPictTexture>(); }

int32_t CPictTexture::CreateWithImage(CPictTexture*& out, C3dCImage* picture) {
  out = Create();
  if (!out) return kResultOutOfMemory;
  const int32_t id = ElementIds::Allocate();
  out->SetId(id);
  ElementIds::Release(id);  // the texture holds it now
  out->SetImage(picture);
  if (picture) out->SetName(picture->Name());
  return kResultOK;
}

// Gives back the use of the picture that SetImage took.
CPictTexture::~CPictTexture() { SetImage(nullptr); }

void CPictTexture::SetDefaults() {
  C3dBaseTexture::SetDefaults();
  SetMapping(kMapSurface, 0);
  SetScale(C3dVector(0.0, 0.0, 0.0));
  SetOffset(C3dVector(0.0, 0.0, 0.0));
  SetRotation(C3dQuaternion(0.0, 0.0, 0.0, 1.0));
  SetSpare(0.0f);
}

C3dVector CPictTexture::CentringOffset(int32_t mappingMode) {
  return mappingMode == kMapObjectBox ? C3dVector(0.5, 0.5, 0.5) : C3dVector(0.0, 0.0, 0.0);
}

void CPictTexture::SetMappingKeepingCentre(int32_t mode, uint32_t flags) {
  const C3dVector old = CentringOffset(MappingMode());
  // Tested before SetMapping, while MappingMode still tells the old kind. The comparison is exact:
  // going from object-box to surface mapping, (0.5, 0.5, 0.5) becomes (0, 0, 0), but (0.5, 0.5,
  // 0.2) stays.
  const bool centred = Offset().x == old.x && Offset().y == old.y && Offset().z == old.z;
  SetMapping(mode, flags);
  if (centred) CentreOnObject();
}

void CPictTexture::SetImage(C3dCImage* picture) {
  // Showing the same picture again leaves its use count alone.
  if (picture == picture_) return;
  C3dCImage* old = picture_;
  picture_ = picture;
  if (picture_) picture_->AddUse();
  C3dCImage::DropUse(old);
}

int32_t CPictTexture::ReadRecord(CSpoolMem* buffer, uint32_t& offset) {
  int32_t result = C3dBaseTexture::ReadRecord(buffer, offset);
  if (result != kResultOK) return result;
  const uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  // The offset is compared with the length first, because the unsigned subtraction would wrap for
  // an offset past the end.
  if (!data || offset > length || length - offset < kPicturePartSize) return kResultBadFormat;
  CByteReader in(data + offset, kPicturePartSize, RecordIsSwapped() ? Endian::Big : Endian::Little);
  (void)in.U32();  // version
  pictureId_ = in.I32();
  // Steps over the whole 136-byte part although only its first 8 bytes are read, matching the zero
  // padding that WriteRecord puts after them.
  offset += kPicturePartSize;
  return kResultOK;
}

int32_t CPictTexture::WriteRecord(CSpoolMem* buffer, uint32_t& offset) {
  int32_t result = C3dBaseTexture::WriteRecord(buffer, offset);
  if (result != kResultOK) return result;
  uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  if (!data || offset > length || length - offset < kPicturePartSize) return kResultOutOfRange;
  CByteWriter out(data + offset, kPicturePartSize, Endian::Little);
  out.U32(1);  // version
  out.I32(pictureId_);
  out.Zeros(kPicturePartSize - 8);
  offset += kPicturePartSize;
  return out.Failed() ? kResultOutOfRange : kResultOK;
}

int32_t CPictTexture::ReadElement(CSpoolSys* system, CSubscriber* buffer, int32_t id) {
  const int32_t result = C3dBaseTexture::ReadElement(system, buffer, id);
  if (result != kResultOK) return result;
  C3dCImageList* list = C3dCImageList::Shared();
  if (!list) return kResultNotHandled;
  // A read that no caller scoped is a read of this texture alone: its picture comes from the
  // file, never from a picture of the list that happens to carry the stored id.
  C3dCImageList::FileRead own(list, system);
  // The stored id is looked up within this file's read, so textures naming one picture can share
  // it; only a miss loads it.
  C3dCImage* picture = list->FindForFile(system, pictureId_);
  if (!picture) {
    const int32_t loaded = list->LoadImage(system, pictureId_);
    if (loaded != kResultOK) return loaded;
    picture = list->At(list->Count() - 1);  // the one just loaded
  }
  SetImage(picture);
  return kResultOK;
}

int32_t CPictTexture::WriteElement(CResourceEnv* environment, CSubscriber* buffer) {
  // A texture without a picture is never written: there would be nothing to read it back with.
  if (!picture_) return kResultNotHandled;
  if (picture_->Name()[0] == 0) picture_->SetName(Name());
  const int32_t result = C3dCImageList::StoreImage(environment, *picture_);
  if (result != kResultOK) return result;
  // WriteRecord puts pictureId_ into the record, so the id is taken from the stored picture before
  // the base writes the element.
  pictureId_ = picture_->ResourceId();
  return C3dBaseTexture::WriteElement(environment, buffer);
}

int32_t CPictTexture::Evaluate(CTextureQuery& query, const double*, CTxtContext&) const {
  if (!picture_) return kResultOK;
  const int32_t w = picture_->Width();
  const int32_t h = picture_->Height();
  const uint32_t* pixels = picture_->Pixels();
  if (w <= 0 || h <= 0 || !pixels) return kResultOK;
  const double x = double(w) * query.point[0];
  // Rows count downward while v grows upward, so v is flipped: with h = 4, v = 0.25 gives y = 3,
  // and v = 0 gives y = 4, which wraps to row 0.
  const double y = double(h) - double(h) * query.point[1];
  if (!std::isfinite(x) || !std::isfinite(y)) return kResultOK;
  // Whole steps below the point, so that the fractions are never negative and a point and the
  // same point one tile further sample alike.
  const double xf = std::floor(x);
  const double yf = std::floor(y);
  const double fx = x - xf;
  const double fy = y - yf;
  // fmod brings the value below the width before the cast, since a huge finite coordinate would
  // not fit an int64_t. It keeps the sign, so Wrap still has to lift negative results.
  const int32_t c0 = Wrap(int64_t(std::fmod(xf, double(w))), w);
  const int32_t r0 = Wrap(int64_t(std::fmod(yf, double(h))), h);
  // The neighbour of the last column is column 0, so filtering runs across the tile's edge; rows
  // do the same.
  const int32_t c1 = (c0 + 1) % w;
  const int32_t r1 = (r0 + 1) % h;
  const uint32_t p00 = pixels[size_t(r0) * size_t(w) + size_t(c0)];
  const uint32_t p10 = pixels[size_t(r0) * size_t(w) + size_t(c1)];
  const uint32_t p01 = pixels[size_t(r1) * size_t(w) + size_t(c0)];
  const uint32_t p11 = pixels[size_t(r1) * size_t(w) + size_t(c1)];
  // Blends along both rows by fx first, then between the rows by fy. Each pass truncates, so the
  // order can change the last bit.
  const uint32_t pixel = LerpPixel(LerpPixel(p00, p10, fx), LerpPixel(p01, p11, fx), fy);
  // A pixel holds alpha in its top byte, then red, green and blue downward.
  query.color[0] = float((pixel >> 16) & 0xff) * kByteScale;
  query.color[1] = float((pixel >> 8) & 0xff) * kByteScale;
  query.color[2] = float(pixel & 0xff) * kByteScale;
  query.value = double(pixel >> 24) * double(kByteScale);  // opaque gives slightly more than 1
  if (query.mode == CTextureQuery::kBumpQuery) {
    const double a00 = double(p00 >> 24), a10 = double(p10 >> 24), a01 = double(p01 >> 24);
    // Both differences are the negative alpha slope per pixel: gx is positive where alpha falls as
    // u grows, gy where it falls as v grows, because the next row lies at a smaller v. Alphas of
    // 200 and 149 give gx = 51/255 = 0.2. The fractions fx and fy play no part, so the gradient is
    // constant within a pixel cell.
    const double gx = (a00 - a10) * kAlphaStep;
    const double gy = (a01 - a00) * kAlphaStep;
    // For these two kinds the gradient stays along the texture axes; for the others it is turned
    // into the surface directions supplied with the query.
    if (MappingMode() == kMapObjectBox || MappingMode() == kMapWorld) {
      query.gradient[0] = gx;
      query.gradient[1] = gy;
      query.gradient[2] = 0.0;
    } else {
      for (int i = 0; i < 3; ++i) query.gradient[i] = gx * query.tangentU[i] + gy * query.tangentV[i];
    }
  }
  return kResultOK;
}

int32_t CPictTexture::Clone(C3dBaseTexture*& out) const {
  out = nullptr;
  CPictTexture* copy = Create();
  if (!copy) return kResultOutOfMemory;
  const int32_t result = CopyTo(copy);
  if (result != kResultOK) {
    delete copy;
    return result;
  }
  // The copy takes a use of its own, so both textures show one picture object and no pixels are
  // duplicated.
  copy->SetImage(picture_);
  out = copy;
  return kResultOK;
}

bool CPictTexture::IsSameAs(const C3dBaseTexture& other) const {
  if (&other == this) return true;
  const auto* texture = dynamic_cast<const CPictTexture*>(&other);
  // Pictures are compared by pointer, so equal pixels in two picture objects count as different.
  return texture && C3dBaseTexture::IsSameAs(other) && texture->picture_ == picture_;
}
