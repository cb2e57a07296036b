#pragma once
// The read buffer of one object record of a flat file: the 406-byte body, the main data block, the
// four texture blocks and the four picture blocks (each empty when the record has none), and the
// material converted from it (one use held while it is here).
#include <array>
#include <cstdint>
#include <vector>

class C3dBaseMaterial;

class CFlatObjRecord {
 public:
  static constexpr uint32_t kBodySize = 406;
  static constexpr int32_t kSlots = 4;

  CFlatObjRecord() = default;
  ~CFlatObjRecord();
  CFlatObjRecord(const CFlatObjRecord&) = delete;
  CFlatObjRecord& operator=(const CFlatObjRecord&) = delete;

  const uint8_t* Body() const { return body_.data(); }
  std::array<uint8_t, kBodySize>& MutableBody() { return body_; }
  std::vector<uint8_t>& MainBlock() { return main_; }
  const std::vector<uint8_t>& MainBlock() const { return main_; }
  std::vector<uint8_t>& TextureBlock(int32_t slot) { return textures_[slot]; }
  std::vector<uint8_t>& PictureBlock(int32_t slot) { return pictures_[slot]; }

  // The material of the last conversion (null before any); the record keeps one use of it.
  C3dBaseMaterial* Material() const { return material_; }
  void SetMaterial(C3dBaseMaterial* material);

 private:
  std::array<uint8_t, kBodySize> body_{};
  std::vector<uint8_t> main_;
  std::array<std::vector<uint8_t>, kSlots> textures_;
  std::array<std::vector<uint8_t>, kSlots> pictures_;
  C3dBaseMaterial* material_ = nullptr;
};
