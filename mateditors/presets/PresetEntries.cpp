/*
 * Finds the entries an element owns by writing it to a scratch file and listing what appeared,
 * removes them from a preset file, and turns pattern lists into file filters.
 */
#include "mateditors/presets/PresetEntries.h"

#include <algorithm>

#include "app/CharacterSets.h"
#include "materials/C3dCImageList.h"
#include "quorl/CIxText.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dElement.h"

int32_t CollectElementEntries(CResourceEnv& file, C3dElement& element, PresetEntryKeys& out) {
  CResourceEnv scratch(file.Creator(), file.FileType());
  CSubscriber buffer{CSuCreation(&scratch, 0)};
  if (!scratch.IsValid() || !buffer.IsValid()) return kResultOutOfMemory;
  if (int32_t err = element.WriteElement(&scratch, &buffer)) return err;
  for (const std::string& type : scratch.TypeNames()) {
    // Leaving the picture list's type out here also keeps RemoveElementEntries from deleting such
    // entries.
    if (type == C3dCImageList::kEntryType) continue;
    for (int32_t id : scratch.ResTypeIds(type.c_str())) out.emplace(type, id);
  }
  return kResultOK;
}

int32_t RemoveElementEntries(CResourceEnv& file, C3dElement& element, const PresetEntryKeys* kept) {
  PresetEntryKeys entries;
  // All keys are collected before the first removal, so an error here leaves the file as it was.
  if (int32_t err = CollectElementEntries(file, element, entries)) return err;
  for (const auto& [type, id] : entries)
    if (!kept || kept->count({type, id}) == 0) file.RemoveResEntry(CResRef(type.c_str(), id));
  return kResultOK;
}

std::string PresetFileFilter(CResourceEnv* resources, const char* listName) {
  CIxText list(resources, listName);
  std::string filter;
  for (int32_t i = 0; list.IsValid() && i < list.Count(); ++i) {
    const std::string text = MacToWindows(list.Text(i) ? list.Text(i) : "");
    size_t at = 0;
    // The last part ends at the text's end, which puts at one past it and stops the loop. Empty
    // parts, as after a closing ';', fall through both tests and add nothing.
    while (at <= text.size()) {
      const size_t end = std::min(text.find(';', at), text.size());
      const std::string part = text.substr(at, end - at);
      // Must come before the ending test, which would take "*.*" as the ending ".*". Endings
      // gathered so far are dropped too.
      if (part == "*.*" || part == "*") return {};
      if (part.size() > 2 && part.compare(0, 2, "*.") == 0) {
        if (!filter.empty()) filter.push_back(';');
        // Copies from the dot on: "*.tmat;*.shd" gives ".tmat;.shd".
        filter.append(part, 1, std::string::npos);
      }
      at = end + 1;
    }
  }
  return filter;
}
