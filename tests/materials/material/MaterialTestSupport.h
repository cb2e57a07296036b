#pragma once
// Helpers of the material tests: a picture texture that reports its own deletion and can be told
// to refuse cloning, and a document in memory.
#include <cstdint>

#include "materials/CPictTexture.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "quorl/QuorlTypes.h"
#include "materials/C3dBaseMaterial.h"

// A picture texture that sets *gone when it is deleted. Equal by identity only, so two probes
// never share a cache entry.
class ProbeTexture : public CPictTexture {
 public:
  explicit ProbeTexture(bool* gone = nullptr, bool refuseClone = false)
      : gone_(gone), refuseClone_(refuseClone) {
    SetDefaults();
  }
  ~ProbeTexture() override {
    if (gone_) *gone_ = true;
  }
  int32_t Clone(C3dBaseTexture*& out) const override {
    out = nullptr;
    if (refuseClone_) return kResultOutOfMemory;
    return CPictTexture::Clone(out);
  }
  bool IsSameAs(const C3dBaseTexture& other) const override { return &other == this; }

 private:
  bool* gone_;
  bool refuseClone_;
};

struct MemoryDocument {
  MemoryDocument() : buffer(CSuCreation(&env, 0)) {}
  CResourceEnv env{MakeFourCC("Tnv3"), MakeFourCC("TFil")};
  CSubscriber buffer;
};

// Deletes a material at the end of a test (through its use count when it has holders).
struct MaterialDeleter {
  void operator()(C3dBaseMaterial* m) const { delete m; }
};
