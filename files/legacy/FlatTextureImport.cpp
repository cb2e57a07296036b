#include "files/legacy/FlatTextureImport.h"

#include <algorithm>
#include <cstring>

#include "files/legacy/CFlatObjRecord.h"
#include "files/legacy/FlatBytes.h"
#include "materials/C3dTexture.h"
#include "materials/texture/TxtOldImport.h"
#include "scene/C3dBaseMaterial.h"

using namespace flatbytes;

namespace {

constexpr size_t kTextureRecordSize = 232;
constexpr size_t kTextureName = 198;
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
  uint8_t record[kTextureRecordSize];
  std::memcpy(record, block.data(), kTextureRecordSize);
  SwapOldTextureRecord(record);
  result = ImportOldData(texture->TextureData(), record, kTextureRecordSize);
  if (result != 0) {
    delete texture;
    return nullptr;
  }
  char name[32];
  const size_t length = std::min<size_t>(block[kTextureName], sizeof name - 1);
  std::memcpy(name, block.data() + kTextureName + 1, length);
  name[length] = '\0';
  texture->SetName(name);
  ApplyMapping(*texture, mapping);
  return texture;
}

}  // namespace

CFlatTextureList::~CFlatTextureList() {
  for (Item& item : items_)
    if (item.texture->DropUse() <= 0) delete item.texture;
}

void CFlatTextureList::Add(const Name& name, C3dBaseTexture* texture) {
  texture->AddUse();
  items_.push_back({name, texture});
}

C3dBaseTexture* CFlatTextureList::Find(const Name& name) const {
  for (size_t i = items_.size(); i-- > 0;)
    if (items_[i].name == name) return items_[i].texture;
  return nullptr;
}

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
  for (const Driver& d : kDrivers) named |= SlotsOf(static_cast<int8_t>(body[d.offset]));

  C3dBaseTexture* slots[CFlatObjRecord::kSlots] = {};
  int32_t result = 0;
  for (int32_t slot = 0; slot < CFlatObjRecord::kSlots && result == 0; ++slot) {
    if (!(named & (1u << slot))) continue;
    const std::vector<uint8_t>& block = record.TextureBlock(slot);
    const uint8_t* mapping = body + kMappingBlocks + kMappingBlockSize * slot;
    CFlatTextureList::Name name{};
    if (block.size() == kTextureRecordSize) {
      std::memcpy(name.data(), block.data() + kTextureName, name.size());
      slots[slot] = NewTexture(block, mapping, result);
      if (slots[slot]) shared.Add(name, slots[slot]);
    } else if (block.size() == name.size()) {
      std::memcpy(name.data(), block.data(), name.size());
      C3dBaseTexture* source = shared.Find(name);
      if (source && source->Clone(slots[slot]) == 0 && slots[slot]) ApplyMapping(*slots[slot], mapping);
      if (source && !slots[slot]) result = 9;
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
        if (!slots[driver]) continue;
        channel.SetTexture(slots[driver], 0);
        channel.driver = 0x10000000u << driver;
      } else {
        for (int32_t s = 0; s < 3; ++s)
          if (wanted & (1u << s)) channel.SetTexture(slots[s], s);
        channel.driver = driver == 4 ? CMatChannel::kBlendByAltitude : CMatChannel::kBlendBySlotC;
      }
    }
  }
  for (C3dBaseTexture* texture : slots)
    if (texture && texture->DropUse() <= 0) delete texture;
  if (result != 0) return result;
  material.UpdateTexturedFlag();
  material.BuildTextureCache();
  material.PrepareTextures();
  return 0;
}
