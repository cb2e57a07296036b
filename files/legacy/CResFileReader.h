#pragma once
// Import of previous-version documents and material libraries: resource files of today's
// container whose entries hold the previous version's records, one entry per element keyed by
// its class name and id. Objects and lights of every kind are read, then the skies, then the
// groups take the members their records list. Materials and textures are read where an object,
// light or sky names them.
//
// Every length and count is checked against the entry's bytes. A scene that cannot be read is
// refused with the failure's result and leaves the table as it was.
#include <cstdint>
#include <string>

class CElementTable;
class CResourceEnv;

class CResFileReader {
 public:
  // The file (already open), whether the scene is merged into another, the table that takes the
  // elements, and the caller's option word (kept for the open command).
  CResFileReader(CResourceEnv& file, bool merge, CElementTable& table, int32_t option);

  // Whether the file holds a scene of the previous version whatever its name: objects stored
  // without the list of objects that every document of this version begins with. The sun and the
  // sky, which this version also stores outside that list, do not count.
  static bool HoldsOlderScene(CResourceEnv& file);

  // The name a picture or picture texture stored without one takes.
  void SetDefaultPictureName(const char* name) { defaultPictureName_ = name ? name : ""; }

  // Converts the document into the table: 0; 2 for a record out of range; 6 for a texture kind
  // other than the two, or a document without a sky; 9; the file's error for a missing entry.
  // Pictures load into the shared picture list.
  int32_t ReadScene();
  // The document's size and the render picture's size from the settings entry; sizes outside
  // 1..16384 or over 100,000,000 pixels leave the values given. 0; 16 for a file that is not
  // open; the settings' read result.
  int32_t ReadDocSettings(int32_t documentSize[2], int32_t imageSize[2]);
  // Writes every material of the old library into the preset file, each with its preview
  // picture and description under the material's new id. An entry that cannot be converted is
  // skipped. 0; 13 for a preset file that is not open; the first write failure.
  int32_t ConvertMaterialLibrary(CResourceEnv& presets);

  bool Merging() const { return merge_; }
  int32_t Option() const { return option_; }

 private:
  CResourceEnv& file_;
  bool merge_;
  CElementTable& table_;
  int32_t option_;
  std::string defaultPictureName_ = "picture";
};
