/*
 * Holds one process-wide resource pointer, which it never deletes, and a counter raised at each
 * set; text lookups build a temporary list per call and leave `out` unchanged when they fail.
 */
#include "app/ApplResources.h"

#include "app/CharacterSets.h"
#include "quorl/CIxText.h"
#include "quorl/CResourceEnv.h"

namespace {
CResourceEnv* gEnv = nullptr;
uint32_t gGeneration = 0;
}  // namespace

CResourceEnv* ApplicationResources() { return gEnv; }
void SetApplicationResources(CResourceEnv* env) {
  gEnv = env;
  ++gGeneration;
}
uint32_t ApplicationResourcesGeneration() { return gGeneration; }

bool ApplicationText(const char* list, int32_t index, std::string& out) {
  if (!gEnv || !gEnv->IsValid()) return false;
  CIxText texts(gEnv, list);
  if (!texts.IsValid() || index < 0 || index >= texts.Count()) return false;
  out = MacToWindows(texts.Text(index));
  return true;
}
