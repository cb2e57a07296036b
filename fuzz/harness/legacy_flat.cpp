// Imports arbitrary bytes as an oldest-version flat file, with and without its world, and reads
// its material and sky presets to the end. A failed import must leave the table as it was.
#include "fuzz/FuzzHarness.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "files/legacy/CFlatFileReader.h"
#include "objects/GroupOperations.h"
#include "objects/C3dSunLight.h"
#include "quorl/CAppl.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/C3dObject.h"
#include "scene/CElementTable.h"
#include "scene/CObjectTable.h"

int FuzzHarness_legacy_flat(const uint8_t* data, size_t size) {
  static CAppl appl;  // the default spool system of height maps
  for (bool withWorld : {true, false}) {
    CFlatFileReader reader(data, size);
    CElementTable table;
    if (reader.ImportScene(table, withWorld) != 0) {
      if (table.Count() != 0) std::abort();  // a failed import changed the table
      continue;
    }
    CObjectTable objects;
    if (table.CollectFamily(C3dObject::kFamily, objects, false) == 0) ResolveGroupLinks(objects);
  }
  CFlatFileReader presets(data, size);
  CFlatObjRecord record;
  for (uint32_t i = 0; i <= size / CFlatFileReader::kRecordSize; ++i)
    if (presets.ReadMaterialPreset(record) != 0) break;
  C3dBaseSky* sky = C3dBaseSky::Create();
  C3dObject* sun = C3dSunLight::Create();
  if (sky && sun)
    for (uint32_t i = 0; i <= size / CFlatFileReader::kSkyPresetSize; ++i)
      if (presets.ReadSkyPreset(*sky, static_cast<C3dSunLight&>(*sun)) != 0) break;
  delete sky;
  delete sun;
  return 0;
}
