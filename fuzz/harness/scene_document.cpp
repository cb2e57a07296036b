// Opens arbitrary bytes as a scene document and reads it as the open, merge and sky-only
// commands do, with its settings; then saves what was read and reads that again. A document
// that fails to read must leave the model as it was.
#include "fuzz/FuzzHarness.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "files/documents/CDocSettings.h"
#include "files/documents/SceneDocument.h"
#include "files/documents/SceneFormat.h"
#include "quorl/CAppl.h"
#include "quorl/CFile.h"
#include "quorl/CResourceEnv.h"
#include "scene/CDocumentModel.h"

int FuzzHarness_scene_document(const uint8_t* data, size_t size) {
  static CAppl appl;  // the default spool system of height maps and path knots
  CResourceEnv file(data, size, CFile::kPermRead);
  if (!file.IsValid()) return 0;
  for (int32_t mode : {kLoadOpen, kLoadMerge, kLoadSkyOnly}) {
    CDocumentModel document;
    CDocSettings settings;
    const int32_t result = SceneDocument::ReadFrom(document, settings, file, mode);
    if (result != 0) {
      if (document.Elements().Count() != 0) std::abort();  // a failed read changed the document
      continue;
    }
    if (mode != kLoadOpen) continue;
    CResourceEnv again(SceneDocument::kCreator, SceneDocument::kFileType);
    if (SceneDocument::WriteTo(document, settings, again) != 0) continue;
    CDocumentModel reread;
    SceneDocument::ReadFrom(reread, settings, again, kLoadOpen);
  }
  return 0;
}
