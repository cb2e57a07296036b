#pragma once
// The picture texture: a texture of the mapping base that shows one picture of the document,
// repeated in both directions. It answers a query with the bilinearly filtered pixel at (u, v):
// red, green and blue give the colour, alpha the value, and for bump queries the alpha
// differences between neighbouring pixels give the gradient.
#include <cstdint>

#include "materials/C3dBaseTexture.h"

class C3dCImage;

class CPictTexture : public C3dBaseTexture {
 public:
  static constexpr uint32_t kPicturePartSize = 136;

  // A new texture with its defaults and no picture; null when it cannot be made.
  static CPictTexture* Create();
  // A new texture showing the picture, with an id of its own and the picture's name; 9 when it
  // cannot be made.
  static int32_t CreateWithImage(CPictTexture*& out, C3dCImage* picture);

  CPictTexture() = default;
  ~CPictTexture() override;

  FourCC GetKind() const override { return kPictureKind; }
  const char* GetClassName() const override { return "CPictTexture"; }
  // Tracks deleted; mapping mode 2, no flags, scale and offset 0, no rotation.
  void SetDefaults() override;
  uint32_t GetRecordSize() const override { return C3dBaseTexture::GetRecordSize() + kPicturePartSize; }
  int32_t ReadRecord(CSpoolMem* buffer, uint32_t& offset) override;
  int32_t WriteRecord(CSpoolMem* buffer, uint32_t& offset) override;
  // After the mapping: the picture is found in the shared list by its stored id, or loaded
  // into it from the file; 6 when neither has it.
  int32_t ReadElement(CSpoolSys* system, CSubscriber* buffer, int32_t id) override;
  // Stores the picture (once per file), then the mapping tracks and the element.
  int32_t WriteElement(CResourceEnv* environment, CSubscriber* buffer) override;

  // Samples the picture; the hit vector is not used. Without a picture nothing is written.
  int32_t Evaluate(CTextureQuery& query, const double hit[3], CTxtContext& context) const override;
  int32_t Clone(C3dBaseTexture*& out) const override;
  // The base comparison and the same picture object.
  bool IsSameAs(const C3dBaseTexture& other) const override;

  // The offset that shows the picture once, whole, in the middle of an object centred on its
  // origin under a mapping kind: the object-box kind puts u = v = 0 at the object's middle and
  // the picture's corner at u = v = 0, so half a tile moves the picture's middle there; the other
  // kinds place it as they do with no offset.
  static C3dVector CentringOffset(int32_t mappingMode);
  // A texture newly put on a channel: the centring offset of its mapping kind.
  void CentreOnObject() { SetOffset(CentringOffset(MappingMode())); }
  // A new mapping kind: an offset still at the old kind's centring offset (untouched by the user)
  // becomes the new kind's, so the picture stays in the middle; any other offset stays.
  void SetMappingKeepingCentre(int32_t mode, uint32_t flags);

  C3dCImage* Image() const { return picture_; }
  // Shows the picture (null for none): the old one loses this texture's use.
  void SetImage(C3dCImage* picture);
  int32_t PictureId() const { return pictureId_; }

 private:
  C3dCImage* picture_ = nullptr;
  int32_t pictureId_ = 0;
};

// The byte-wise blend of two pixels: t <= 0 gives a, t >= 1 gives b; otherwise each byte that
// differs moves from a toward b by t, truncated toward zero.
uint32_t LerpPixel(uint32_t a, uint32_t b, double t);
