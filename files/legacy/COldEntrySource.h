#pragma once
// Where the conversions of a previous-version file read their entries: the file, the picture
// list the pictures of its picture textures load into, and the name given to a picture or
// texture stored without one.
#include <cstdint>
#include <string>
#include <vector>

class C3dCImageList;
class CResourceEnv;

class COldEntrySource {
 public:
  COldEntrySource(CResourceEnv& file, C3dCImageList* pictures, std::string defaultPictureName)
      : file_(file), pictures_(pictures), defaultPictureName_(std::move(defaultPictureName)) {}

  // The bytes of the entry (type, id): 0, or the file's error (6 when there is none).
  int32_t Get(const char* type, int32_t id, std::vector<uint8_t>& out);
  bool Has(const char* type, int32_t id);
  // The ids of the type's entries in file order.
  std::vector<int32_t> Ids(const char* type);
  CResourceEnv& File() { return file_; }
  C3dCImageList* Pictures() const { return pictures_; }
  const std::string& DefaultPictureName() const { return defaultPictureName_; }

 private:
  CResourceEnv& file_;
  C3dCImageList* pictures_;
  std::string defaultPictureName_;
};
