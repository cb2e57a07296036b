#pragma once
// What the preset files share beyond a kind's own entries: removing every entry an element writes
// of itself, and the file dialog's filter from a text list of the dialog's resources.
#include <cstdint>
#include <set>
#include <string>
#include <utility>

class C3dElement;
class CResourceEnv;

using PresetEntryKeys = std::set<std::pair<std::string, int32_t>>;

// Every entry (type, id) that writing the element makes (its own, its textures', its tracks'),
// pictures aside: found by writing it into a scratch file like `file` under the same ids. 0 or 9.
int32_t CollectElementEntries(CResourceEnv& file, C3dElement& element, PresetEntryKeys& out);
// Removes those entries from the file, but for the ones in `kept` (null: none kept). 0 or 9.
int32_t RemoveElementEntries(CResourceEnv& file, C3dElement& element, const PresetEntryKeys* kept = nullptr);

// The name endings of a text list of patterns ("*.tmat;*.shd") joined by ';', or empty (every
// file) when a pattern allows any or the list is missing.
std::string PresetFileFilter(CResourceEnv* resources, const char* listName);
