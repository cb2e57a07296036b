#pragma once
// A picture that picture textures show: a framework picture with the id and name of its
// "C3dCImage" entry in documents and preset files, and a use count (one use for each list that
// holds it and one for each texture that shows it). Pixels are 32-bit words: blue in bits 0-7,
// green 8-15, red 16-23, alpha 24-31.
#include <cstddef>
#include <cstdint>

#include "quorl/CImage.h"

class C3dCImage : public CImage {
 public:
  static constexpr size_t kNameSize = 32;  // the entry name, terminator included

  // An empty picture; its resource id is its own identity, a process-wide id of its own.
  C3dCImage();
  ~C3dCImage();
  C3dCImage(const C3dCImage&) = delete;
  C3dCImage& operator=(const C3dCImage&) = delete;

  int32_t Identity() const { return identity_; }
  int32_t ResourceId() const { return resourceId_; }
  void SetResourceId(int32_t id) { resourceId_ = id; }
  // Back to its own identity (after a document was read, so stored ids are not written back).
  void ResetResourceId() { resourceId_ = identity_; }
  const char* Name() const { return name_; }
  // At most 31 characters are kept; null clears the name.
  void SetName(const char* text);
  int32_t UseCount() const { return useCount_; }
  int32_t AddUse() { return ++useCount_; }
  uint16_t EditorFlags() const { return editorFlags_; }
  void SetEditorFlags(uint16_t flags) { editorFlags_ = flags; }

  // Drops one use of the picture and deletes it when none is left; null is ignored.
  static void DropUse(C3dCImage* picture);

 private:
  int32_t identity_ = 0;
  int32_t resourceId_ = 0;
  int32_t useCount_ = 0;
  uint16_t editorFlags_ = 0;
  char name_[kNameSize] = {};
};

// Every pixel's alpha becomes 255 minus it; red, green and blue stay. False when the picture
// has no pixels to reach (an empty picture is left as it is and gives true).
bool InvertImageAlpha(CImage& image);
