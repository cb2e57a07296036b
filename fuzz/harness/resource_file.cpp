// Opens arbitrary bytes as a resource file and walks what it finds: every type table, every
// entry's bytes, a text list and a spooled block loaded from the first entry.
#include "fuzz/FuzzHarness.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "quorl/CHolder.h"
#include "quorl/CIxColor.h"
#include "quorl/CIxText.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSpoolTable.h"
#include "quorl/CSubscriber.h"

int FuzzHarness_resource_file(const uint8_t* data, size_t size) {
  CResourceEnv env(data, size, CFile::kPermRead);
  if (!env.IsValid()) return 0;
  const char* types[] = {"QTextList", "QColorTable", "C3dSphere", "tarnvaledocset"};
  for (const char* type : types) {
    for (int32_t id : env.ResTypeIds(type)) {
      std::vector<uint8_t> bytes;
      env.GetEntryBytes(CResRef(type, id), bytes);
      CSubscriber block(CSuCreation(&env, 0));
      CSuParms parms(1, CResRef(type, id), CSmRef(), nullptr, nullptr, 0x3fffffff);
      if (block.Subscribe(parms)) {
        CHolder hold(&block);
      }
    }
  }
  CIxText list(&env, 0);
  for (int32_t i = 0; i < list.Count(); ++i) (void)std::strlen(list.Text(i));
  CIxColor colors(&env, 0);
  (void)colors.Color(0);
  return 0;
}
