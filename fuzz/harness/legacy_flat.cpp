// Imports arbitrary bytes as an oldest-version flat file, with and without its world, and reads
// its material presets to the end. A failed import must leave the table as it was.
#include "fuzz/FuzzHarness.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "files/legacy/CFlatFileReader.h"
#include "objects/GroupOperations.h"
#include "quorl/CAppl.h"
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
  return 0;
}
