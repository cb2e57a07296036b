// Reads arbitrary bytes as a container of previous-version records: the scene, its settings and
// the material library conversion. A scene that fails to read must leave the table as it was.
#include "fuzz/FuzzHarness.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "files/legacy/CResFileReader.h"
#include "materials/C3dCImageList.h"
#include "quorl/CAppl.h"
#include "quorl/CFile.h"
#include "quorl/CResourceEnv.h"
#include "scene/CElementTable.h"

int FuzzHarness_legacy_resource(const uint8_t* data, size_t size) {
  static CAppl appl;  // the default spool system of height maps and meshes
  if (!C3dCImageList::Shared()) C3dCImageList::CreateShared();
  CResourceEnv file(data, size, CFile::kPermRead);
  if (!file.IsValid()) return 0;
  {
    CElementTable table;
    CResFileReader reader(file, false, table, 0);
    if (reader.ReadScene() != 0 && table.Count() != 0) std::abort();  // a failed read changed the table
    int32_t documentSize[2] = {480, 360};
    int32_t imageSize[2] = {480, 360};
    reader.ReadDocSettings(documentSize, imageSize);
    if (documentSize[0] < 1 || imageSize[0] < 1) std::abort();
  }
  CElementTable unused;
  CResFileReader library(file, false, unused, 0);
  CResourceEnv presets(CResourceEnv::DefCreator, CResourceEnv::DefType);
  library.ConvertMaterialLibrary(presets);
  return 0;
}
