/*
 * Makes the textures of one object record and connects them to its material's channels. Driver
 * bytes in the body decide which slots are needed; each needed slot is then filled with a new
 * texture or with a clone of one listed earlier in the same import. Use counts govern lifetime:
 * the shared list holds one use for each item, and ConvertFlatTextures holds one for each slot
 * until the channels are set. The shared list must therefore live across all the records whose
 * blocks refer back to earlier names.
 */
#include "files/legacy/FlatTextureImport.h"

#include <algorithm>
#include <cstring>

#include "files/legacy/CFlatFileReader.h"
#include "files/legacy/CFlatObjRecord.h"
#include "files/legacy/FlatBytes.h"
#include "files/pictures/CPictReader.h"
#include "materials/C3dCImage.h"
#include "materials/C3dCImageList.h"
#include "materials/C3dTexture.h"
#include "materials/CPictTexture.h"
#include "materials/texture/TxtOldImport.h"
#include "materials/C3dBaseMaterial.h"

using namespace flatbytes;

namespace {

// Offset inside the 232-byte texture block, not the body: a length byte followed by the
// characters.
constexpr size_t kTextureName = 198;
// Offset in the record body, with one block for each slot: slot 2 starts at 230 + 2 * 44 = 318.
constexpr size_t kMappingBlocks = 230;
constexpr size_t kMappingBlockSize = 44;

// The body's ten texture drivers and the channels they drive.
struct Driver {
  size_t offset;
  int32_t channel;
};
constexpr Driver kDrivers[] = {
    {182, C3dBaseMaterial::kAmbient},  {183, C3dBaseMaterial::kAmbientColor},
    {190, C3dBaseMaterial::kDiffuse},  {191, C3dBaseMaterial::kDiffuseColor},
    {198, C3dBaseMaterial::kSpecular}, {199, C3dBaseMaterial::kSpecularColor},
    {206, C3dBaseMaterial::kTrans},    {207, C3dBaseMaterial::kTransColor},
    {222, C3dBaseMaterial::kReflect},  {226, C3dBaseMaterial::kBump},
};

void Reverse(uint8_t* p, size_t width) { std::reverse(p, p + width); }
void Words(uint8_t* record, size_t at, size_t count, size_t width) {
  for (size_t i = 0; i < count; ++i) Reverse(record + at + i * width, width);
}
// A 16-byte group whose words at 2, 6 and 10 are numbers.
void Group(uint8_t* record, size_t at) { Words(record, at + 2, 3, 4); }

// Which slots a driver byte names: 0-3 its slot, 4 slots 0-1, 5 slots 0-2.
uint32_t SlotsOf(int8_t driver) {
  if (driver >= 0 && driver <= 3) return 1u << driver;
  if (driver == 4) return 0x3;
  if (driver == 5) return 0x7;
  return 0;
}

// One stored scale serves all three axes. The mapping comes straight from the body, so its numbers
// are read with the flat-byte readers and need no swap.
void ApplyMapping(C3dBaseTexture& texture, const uint8_t* mapping) {
  texture.SetMapping(mapping[33], mapping[35] != 0 ? 1u : 0u);
  const double scale = F64(mapping + 36);
  texture.SetScale(C3dVector(scale, scale, scale));
  texture.SetOffset(C3dVector(F32(mapping + 20), F32(mapping + 24), F32(mapping + 28)));
}

// A new texture from a 232-byte record block; null when it cannot be made, with the result.
C3dBaseTexture* NewTexture(const std::vector<uint8_t>& block, const uint8_t* mapping, int32_t& result) {
  C3dTexture* texture = C3dTexture::Create();
  if (!texture) {
    result = 9;
    return nullptr;
  }
  uint8_t record[CFlatFileReader::kTextureRecordSize];
  std::memcpy(record, block.data(), CFlatFileReader::kTextureRecordSize);
  SwapOldTextureRecord(record);
  result = ImportOldData(texture->TextureData(), record, CFlatFileReader::kTextureRecordSize);
  if (result != 0) {
    delete texture;
    return nullptr;
  }
  char name[32];
  // At most 31 characters are taken, which leaves room for the terminator in the 32-byte buffer.
  const size_t length = std::min<size_t>(block[kTextureName], sizeof name - 1);
  std::memcpy(name, block.data() + kTextureName + 1, length);
  name[length] = '\0';
  texture->SetName(name);
  ApplyMapping(*texture, mapping);
  return texture;
}

// Picture scales were stored in the older picture units.
void ApplyPictureMapping(C3dBaseTexture& texture, const uint8_t* mapping) {
  ApplyMapping(texture, mapping);
  // Replaces the scale ApplyMapping has just set: a stored 18 becomes 1.0 and a stored 35 becomes
  // 2.0.
  const double scale = (F64(mapping + 36) - 1.0) / 17.0;
  texture.SetScale(C3dVector(scale, scale, scale));
}

// The picture stored after the block's 32-byte name, read by the picture reader with its alpha
// inverted; null when it cannot be read or made, with the result.
C3dCImage* ReadStoredPicture(const std::vector<uint8_t>& block, int32_t& result) {
  CPictReader reader(block.data() + CFlatTextureList::kNameBytes,
                     block.size() - CFlatTextureList::kNameBytes);
  int32_t width = 0, height = 0;
  // Parsing first yields the size needed to create the image, which has to exist before the reader
  // can fill it.
  result = reader.Parse(width, height);
  if (result != 0) return nullptr;
  auto* picture = new C3dCImage;
  result = picture->Create(width, height);
  if (result == 0) {
    reader.SetPicture(picture);
    result = reader.Read(false);
    if (result == 3) result = 9;  // the reader's code for memory
  }
  if (result == 0 && !InvertImageAlpha(*picture)) result = 9;
  if (result != 0) {
    delete picture;
    return nullptr;
  }
  return picture;
}

// A new picture texture from a picture block stored here, listed as shared; or a clone of the
// shared one that a 32-byte block names. Null (result 0) when the slot stays empty.
C3dBaseTexture* PictureSlot(const std::vector<uint8_t>& block, const uint8_t* mapping,
                            CFlatTextureList& shared, int32_t& result) {
  result = 0;
  // The block size decides the case: under 32 bytes the slot stays empty, exactly 32 is a
  // reference to an earlier picture, and anything longer carries its own picture.
  if (block.size() < CFlatTextureList::kNameBytes) return nullptr;
  CFlatTextureList::Name name{};
  // The key is all 32 raw bytes, including the length byte and whatever follows the text, so two
  // names match only if every byte does.
  std::memcpy(name.data(), block.data(), name.size());
  if (block.size() == CFlatTextureList::kNameBytes) {
    C3dBaseTexture* source = shared.Find(name, C3dBaseTexture::kPictureKind);
    C3dBaseTexture* clone = nullptr;
    if (!source) return nullptr;
    if (source->Clone(clone) != 0 || !clone) {
      result = 9;
      return nullptr;
    }
    ApplyPictureMapping(*clone, mapping);
    return clone;
  }
  C3dCImage* picture = ReadStoredPicture(block, result);
  if (!picture) return nullptr;
  char text[CFlatTextureList::kNameBytes + 1];
  const size_t length = std::min<size_t>(block[0], CFlatTextureList::kNameBytes - 1);
  std::memcpy(text, block.data() + 1, length);
  text[length] = '\0';
  picture->SetName(text);
  CPictTexture* texture = CPictTexture::Create();
  // The picture has no other holder yet, so it must be deleted here. After SetImage, deleting the
  // texture is enough.
  if (!texture) {
    delete picture;
    result = 9;
    return nullptr;
  }
  texture->SetImage(picture);  // the texture's use keeps the picture from here on
  if (C3dCImageList* list = C3dCImageList::Shared()) {
    result = list->AddImage(picture);
    if (result != 0) {
      delete texture;
      return nullptr;
    }
  }
  texture->SetName(text);
  ApplyPictureMapping(*texture, mapping);
  // Listed only after every step has succeeded, so later records cannot find a texture that was
  // deleted on failure.
  shared.Add(name, texture);
  return texture;
}

}  // namespace

CFlatTextureList::~CFlatTextureList() {
  // Gives back the list's own use; a texture still used elsewhere survives, and one without
  // further uses is deleted.
  for (Item& item : items_)
    if (item.texture->DropUse() <= 0) delete item.texture;
}

void CFlatTextureList::Add(const Name& name, C3dBaseTexture* texture) {
  texture->AddUse();
  items_.push_back({name, texture});
}

C3dBaseTexture* CFlatTextureList::Find(const Name& name, FourCC kind) const {
  // Searches from the back so that the latest of several textures with the same name wins.
  for (size_t i = items_.size(); i-- > 0;)
    if (items_[i].name == name && items_[i].texture->GetKind() == kind) return items_[i].texture;
  return nullptr;
}

// The field widths vary and the gaps between the ranges are left untouched. The last group ends
// its reversal at byte 197, so the name at 198 is not affected. A second call would restore the
// file order, so call it once for each copy.
void SwapOldTextureRecord(uint8_t* record) {
  Words(record, 4, 7, 2);
  Words(record, 20, 2, 4);
  Words(record, 30, 3, 4);
  Words(record, 44, 13, 2);
  Words(record, 72, 2, 4);
  Group(record, 80);
  Words(record, 96, 13, 2);
  Words(record, 124, 2, 4);
  Group(record, 132);
  Words(record, 148, 6, 2);
  Words(record, 160, 7, 2);
  Words(record, 176, 2, 4);
  Group(record, 184);
}

int32_t ConvertFlatTextures(C3dBaseMaterial& material, CFlatObjRecord& record, CFlatTextureList& shared) {
  const uint8_t* body = record.Body();
  uint32_t named = 0;
  // Collects the slots of all ten drivers first, so a slot named by several channels is converted
  // once and shared by them.
  for (const Driver& d : kDrivers) named |= SlotsOf(static_cast<int8_t>(body[d.offset]));

  C3dBaseTexture* slots[CFlatObjRecord::kSlots] = {};
  int32_t result = 0;
  for (int32_t slot = 0; slot < CFlatObjRecord::kSlots && result == 0; ++slot) {
    if (!(named & (1u << slot))) continue;
    const std::vector<uint8_t>& block = record.TextureBlock(slot);
    const uint8_t* mapping = body + kMappingBlocks + kMappingBlockSize * slot;
    CFlatTextureList::Name name{};
    if (block.size() == CFlatFileReader::kTextureRecordSize) {
      std::memcpy(name.data(), block.data() + kTextureName, name.size());
      slots[slot] = NewTexture(block, mapping, result);
      if (slots[slot]) shared.Add(name, slots[slot]);
    } else if (block.size() == name.size()) {
      std::memcpy(name.data(), block.data(), name.size());
      // Asking for the procedural kind keeps a picture texture with the same name bytes from
      // matching.
      C3dBaseTexture* source = shared.Find(name, C3dBaseTexture::kProceduralKind);
      if (source && source->Clone(slots[slot]) == 0 && slots[slot]) ApplyMapping(*slots[slot], mapping);
      // A missing source leaves the slot empty without an error, whereas a source that cannot be
      // cloned is a failure.
      if (source && !slots[slot]) result = 9;
    } else if (block.empty()) {
      slots[slot] = PictureSlot(record.PictureBlock(slot), mapping, shared, result);
    }
    if (slots[slot]) slots[slot]->AddUse();  // held while the channels take theirs
  }

  if (result == 0) {
    for (const Driver& d : kDrivers) {
      const int8_t driver = static_cast<int8_t>(body[d.offset]);
      const uint32_t wanted = SlotsOf(driver);
      if (!wanted) continue;
      CMatChannel& channel = material.Channel(d.channel);
      if (driver <= 3) {
        // An empty slot leaves the channel's texture and driver as they were.
        if (!slots[driver]) continue;
        channel.SetTexture(slots[driver], 0);
        // Each single slot has its own bit, from 0x10000000 for slot 0 to 0x80000000 for slot 3.
        channel.driver = 0x10000000u << driver;
      } else {
        for (int32_t s = 0; s < 3; ++s)
          if (wanted & (1u << s)) channel.SetTexture(slots[s], s);
        channel.driver = driver == 4 ? CMatChannel::kBlendByAltitude : CMatChannel::kBlendBySlotC;
      }
    }
  }
  // Runs on success and failure alike. If a later slot failed, a clone that no channel took is
  // deleted here, while a listed texture lives on through the shared list's use.
  for (C3dBaseTexture* texture : slots)
    if (texture && texture->DropUse() <= 0) delete texture;
  if (result != 0) return result;
  // These calls come after the channels have their textures, since they work from the finished
  // material.
  material.UpdateTexturedFlag();
  material.BuildTextureCache();
  material.PrepareTextures();
  return 0;
}
