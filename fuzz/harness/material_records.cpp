// Reads arbitrary bytes as a stored material and its track entry, in a document that holds one
// real texture (kind 'tntx', id 7) the record may name, then uses what was read: evaluation at
// times between keys, a deep copy, and writing and reading the copy again.
//   input: u32 (little-endian) n, n bytes of the material entry, the rest as every track entry
//   with id 2 ("Mat_eDiffuseC", "Mat_eBump", "Mat_eVolC", "Mat_eRefract").
#include "fuzz/FuzzHarness.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "materials/C3dTexture.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "materials/C3dBaseMaterial.h"

namespace {

struct Document {
  Document() : buffer(CSuCreation(&env, 0)) {}
  CResourceEnv env{MakeFourCC("Tnv3"), MakeFourCC("TFil")};
  CSubscriber buffer;
};

void UseMaterial(C3dBaseMaterial& m) {
  bool changed = false;
  for (double t : {0.5, 2.5, 7.0}) m.Evaluate(t, changed, -1);
  std::unique_ptr<C3dBaseMaterial> copy(C3dBaseMaterial::Create());
  if (!copy || copy->CopyFrom(m) != 0) return;
  Document out;
  if (copy->WriteElement(&out.env, &out.buffer) != 0) return;
  std::unique_ptr<C3dBaseMaterial> back(C3dBaseMaterial::Create());
  if (back && back->ReadElement(&out.env, &out.buffer, copy->Id()) != 0) back->DiscardReadState();
}

}  // namespace

int FuzzHarness_material_records(const uint8_t* data, size_t size) {
  if (size < 4 || size > (1u << 20)) return 0;
  const uint32_t n =
      uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
  if (n > size - 4) return 0;
  const uint8_t* material = data + 4;
  const uint8_t* track = material + n;
  const uint32_t trackLength = uint32_t(size - 4 - n);
  Document doc;
  {
    std::unique_ptr<C3dTexture> texture(C3dTexture::Create());
    if (!texture) return 0;
    texture->SetId(7);
    if (texture->WriteElement(&doc.env, &doc.buffer) != 0) return 0;
  }
  doc.env.PutEntryBytes(CResRef("C3dBaseMaterial", 1), material, n);
  for (const char* name : {"Mat_eDiffuseC", "Mat_eBump", "Mat_eVolC", "Mat_eRefract"})
    doc.env.PutEntryBytes(CResRef(name, 2), track, trackLength);
  std::unique_ptr<C3dBaseMaterial> m(C3dBaseMaterial::Create());
  if (!m) return 0;
  if (m->ReadElement(&doc.env, &doc.buffer, 1) == 0)
    UseMaterial(*m);
  else
    m->DiscardReadState();
  return 0;
}
