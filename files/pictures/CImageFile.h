#pragma once
// A picture file named by its file specification: the open dialog with the choice of reader by
// extension, and the BMP picture that the program writes itself and reads back.
#include <cstdint>
#include <memory>
#include <string>

#include "quorl/CFileSp.h"
#include "quorl/CImage.h"

// Picture types chosen from a file's extension.
enum EPictureType : int32_t {
  kPictureUnknown = 0,
  kPicturePsd = 1,
  kPictureBmp = 3,
  kPicturePcd = 4,
  kPictureTiff = 5,
  kPictureJpeg = 6,
};

class CImageFile {
 public:
  CImageFile();
  explicit CImageFile(const CFileSp& spec);
  virtual ~CImageFile();

  const CFileSp& Spec() const { return spec_; }
  void SetSpec(const CFileSp& spec) { spec_ = spec; }
  bool IsReady() const { return ready_; }

  // Runs the application's open dialog: 0 with the chosen file and its type; 24 with `cancelled`
  // set when the user cancels; other dialog failures as they come (1 without an application that
  // has dialogs).
  int32_t ChooseForOpen(CFileSp& out, int32_t& type, bool& cancelled);
  // The type for a path, from its extension compared in upper case.
  static int32_t TypeForPath(const std::string& path);

  // Writes the picture as a 24-bit BMP. The file is written beside the old one and swapped in
  // only when complete, so a failed write leaves the old file. Without `replace` an existing file
  // is not touched (-48).
  int32_t WriteBMP(const CImage& picture, bool replace);
  // Reads the file into `picture` (resized) or a new picture: 0, or why not: 102 no BMP, -39 cut
  // short, 2 damaged, 104 too large, 9 out of memory, or the file's error.
  int32_t ReadBMP(std::unique_ptr<CImage>& picture);

 private:
  CFileSp spec_;
  bool ready_ = false;
};
