#include "files/legacy/OldTextureImport.h"

#include <cstring>
#include <vector>

#include "files/legacy/COldEntrySource.h"
#include "files/legacy/OldRecord.h"
#include "materials/C3dCImage.h"
#include "materials/C3dCImageList.h"
#include "materials/C3dTexture.h"
#include "materials/CPictTexture.h"
#include "quorl/CResourceEnv.h"
#include "quorl/QuorlResults.h"

namespace {

constexpr size_t kPictNameField = 124;  // the picture id follows the name
constexpr size_t kPictureId = 124;
constexpr size_t kTxtDataOffset = 136;

// Writes the converted record: every field lands at its place in today's layout.
class TxtWriter {
 public:
  TxtWriter(const uint8_t* old, uint8_t* out) : old_(old), out_(out) {}
  void Words(size_t from, size_t to, size_t count) {
    for (size_t i = 0; i < count; ++i) Put(to + 4 * i, flatbytes::U32(old_ + from + 4 * i));
  }
  // Whole numbers that today's record keeps as floats.
  void Floats(size_t from, size_t to, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const float value = float(flatbytes::I32(old_ + from + 4 * i));
      std::memcpy(out_ + to + 4 * i, &value, 4);
    }
  }
  void Doubles(size_t from, size_t to, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const double value = flatbytes::F64(old_ + from + 8 * i);
      std::memcpy(out_ + to + 8 * i, &value, 8);
    }
  }

 private:
  void Put(size_t to, uint32_t word) { std::memcpy(out_ + to, &word, 4); }
  const uint8_t* old_;
  uint8_t* out_;
};

// A prepared noise state: nine doubles, two routine indices that preparation sets again, then
// the octave count and the dimensions.
void NoiseState(TxtWriter& w, size_t at) {
  w.Doubles(at, at, 9);
  w.Words(at + 80, at + 80, 2);
}

void Component(TxtWriter& w, size_t at, size_t trailingWords) {
  w.Words(at, at, 1);  // noise code
  w.Floats(at + 4, at + 4, 5);
  w.Words(at + 24, at + 24, 1);  // phase code
  w.Floats(at + 28, at + 28, 6);
  w.Words(at + 52, at + 52, 9);  // value curve and colour map
  NoiseState(w, at + 88);
  NoiseState(w, at + 176);
  w.Words(at + 264, at + 264, trailingWords);
}

}  // namespace

void ConvertOldTxtData(const uint8_t* old, CTxtData& out) {
  static_assert(sizeof(CTxtData) == 1088);
  uint8_t bytes[sizeof(CTxtData)] = {};
  TxtWriter w(old, bytes);
  w.Words(0, 0, 5);     // count, output flags, blend modes, global phase code
  w.Floats(20, 20, 6);  // global phase amplitude, angles and frequencies
  w.Words(44, 44, 11);  // value curve, colour map, first component's flags
  Component(w, 88, 2);
  Component(w, 360, 2);
  Component(w, 632, 1);    // ends with the result colour
  w.Doubles(900, 904, 4);  // result gradient and value
  w.Doubles(932, 936, 9);  // global phase state matrix
  w.Words(1012, 1016, 2);  // its octave count and dimensions
  std::memcpy(&out, bytes, sizeof bytes);
}

namespace {

int32_t ReadProcedural(COldEntrySource& source, int32_t id, C3dBaseTexture*& out) {
  std::vector<uint8_t> bytes;
  if (const int32_t result = source.Get("C3dTexture", id, bytes); result != kResultOK) return result;
  const COldRecord record(bytes);
  if (!record.Reaches(kOldTextureEntryBytes)) return kResultBadFormat;
  C3dTexture* texture = C3dTexture::Create();
  if (!texture) return kResultOutOfMemory;
  char name[COldRecord::kNameField + 1];
  record.Name(COldRecord::kNameField, name, sizeof name);
  texture->SetName(name[0] ? name : source.DefaultPictureName().c_str());
  ConvertOldTxtData(record.data + kTxtDataOffset, texture->TextureData());
  texture->Prepare(false);
  out = texture;
  return kResultOK;
}

int32_t ReadPicture(COldEntrySource& source, int32_t id, C3dBaseTexture*& out) {
  std::vector<uint8_t> bytes;
  if (const int32_t result = source.Get("CPictTexture", id, bytes); result != kResultOK) return result;
  const COldRecord record(bytes);
  if (!record.Reaches(kOldPictTextureEntryBytes)) return kResultBadFormat;
  C3dCImageList* pictures = source.Pictures();
  if (!pictures) return kResultNotHandled;
  const int32_t pictureId = record.I32(kPictureId);
  // The id is the file's own: only a picture this read loaded from the file answers to it.
  C3dCImage* picture = pictures->FindForFile(&source.File(), pictureId);
  if (!picture) {
    if (const int32_t loaded = pictures->LoadImage(&source.File(), pictureId); loaded != kResultOK)
      return loaded;
    picture = pictures->FindForFile(&source.File(), pictureId);
    if (!picture) return kResultNotFound;
  }
  CPictTexture* texture = CPictTexture::Create();
  if (!texture) return kResultOutOfMemory;
  char name[kPictNameField + 1];
  record.Name(kPictNameField, name, sizeof name);
  const char* given = name[0] ? name : source.DefaultPictureName().c_str();
  texture->SetName(given);
  if (picture->Name()[0] == 0) picture->SetName(given);
  texture->SetImage(picture);
  out = texture;
  return kResultOK;
}

}  // namespace

int32_t ReadOldTexture(COldEntrySource& source, FourCC kind, int32_t id, C3dBaseTexture*& out) {
  out = nullptr;
  if (kind == C3dBaseTexture::kProceduralKind) return ReadProcedural(source, id, out);
  if (kind == C3dBaseTexture::kPictureKind) return ReadPicture(source, id, out);
  return kResultNotFound;
}
