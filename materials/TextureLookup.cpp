// Reading a stored texture by its entry name or id, for the material and sky readers.
#include <vector>

#include "materials/C3dBaseTexture.h"
#include "materials/C3dTexture.h"
#include "materials/CPictTexture.h"
#include "math/CMath.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "quorl/QuorlError.h"

namespace {

const char* ClassOfKind(FourCC kind) {
  if (kind == C3dBaseTexture::kProceduralKind) return "C3dTexture";
  if (kind == C3dBaseTexture::kPictureKind) return "CPictTexture";
  return nullptr;
}

// A new texture of the kind read from the entry; a half-read texture is deleted.
int32_t ReadTexture(FourCC kind, int32_t id, CResourceEnv* environment, C3dBaseTexture*& out) {
  C3dBaseTexture* texture = nullptr;
  if (kind == C3dBaseTexture::kProceduralKind)
    texture = C3dTexture::Create();
  else
    texture = CPictTexture::Create();
  if (!texture) return kResultOutOfMemory;
  CSubscriber buffer{CSuCreation(environment, 0)};
  const int32_t result = texture->ReadElement(environment, &buffer, id);
  if (result != kResultOK) {
    texture->DiscardReadState();
    delete texture;
    return result;
  }
  out = texture;
  return kResultOK;
}

}  // namespace

int32_t C3dBaseTexture::LoadTextureByName(FourCC kind, const char* name, CResourceEnv* environment,
                                          C3dBaseTexture*& out) {
  out = nullptr;
  const char* type = ClassOfKind(kind);
  if (!type) return kResultNotFound;
  if (!environment || !name) return kResultNotHandled;
  int32_t id = 0;
  if (!environment->NameToIdentity(type, name, id)) return QuorlError_(environment->Error());
  return ReadTexture(kind, id, environment, out);
}

int32_t C3dBaseTexture::LoadTextureById(FourCC kind, int32_t id, CResourceEnv* environment,
                                        C3dBaseTexture*& out) {
  out = nullptr;
  const char* type = ClassOfKind(kind);
  if (!type) return kResultNotFound;
  if (!environment) return kResultNotHandled;
  if (id == -1) {
    // Any one of the file's textures of the kind, in file order.
    const std::vector<int32_t> ids = environment->ResTypeIds(type);
    if (ids.empty()) return kResultNotFound;
    const uint32_t number = uint32_t(CMath::random_(CMath::gs()));
    id = ids[number % ids.size()];
  }
  return ReadTexture(kind, id, environment, out);
}
