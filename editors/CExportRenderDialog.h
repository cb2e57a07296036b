#pragma once
// The dialog "export render": the pixel size, resolution and orientation of a picture rendered
// to disk, with its printed size, aspect ratio and memory. Typing one size keeps the aspect ratio
// read from the document; "ok" renders the current camera's view into a picture file through an
// image plug-in.
#include <cstdint>
#include <string>

#include "app/CPaletteCanvas.h"
#include "editors/CTextFieldSet.h"
#include "quorl/QuorlTypes.h"

class CDocumentView;
class CTxElement;

class CExportRenderDialog : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "export render";
  // The line under the memory: the largest size a render makes (text 0 of its list), or that the
  // size is beyond it (text 1).
  static constexpr const char* kLimitText = "size limit";
  static constexpr int32_t kMaxPixels = 65535;
  static constexpr int32_t kMaxDpi = 9999;
  // Printed sizes in inches are held to this range too.
  static constexpr double kMaxInches = 9999;

  // The number and which of the memory texts' units (1 GB, 2 MB, 3 KB, 4 bytes) show it.
  struct MemoryText {
    std::string number;
    int32_t unit = 0;
  };
  static MemoryText FormatMemory(uint64_t bytes);

  CExportRenderDialog(CUICommandFunction& function, CResourceEnv* env);
  ~CExportRenderDialog() override;

  int32_t SetupFromResource(CResourceEnv* env) override;
  // The window whose render size, title and renderer the dialog uses.
  void SetDocWindow(CDocumentView* window) { window_ = window; }
  // With `active`, every value from the document window's render size; 0.
  int32_t LoadFromDocument(bool active);
  // A typed value of the field `name`: held to its range, the other sizes following the aspect
  // ratio, the memory refreshed, the other fields rewritten; once the field is left (`left`), it
  // too, with a beep after a clamp.
  void UpdateField(const char* name, double value, bool left);
  // Rewrites every field but `name` (all with `force`, then redrawn with a beep).
  void ShowFields(const char* name, bool force);
  // "titl" the title, "inf1" the aspect ratio, "inf2" the memory.
  void SetInfoText(FourCC which, const char* text);
  int32_t HandleElementMessage(CElementMessage& message) override;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t Dpi() const { return dpi_; }
  bool Rotate() const { return rotate_; }
  double OutWidth() const { return outWidth_; }
  double OutHeight() const { return outHeight_; }
  double AspectW() const { return aspectW_; }
  double AspectH() const { return aspectH_; }
  uint64_t Bytes() const { return bytes_; }
  // Whether a render makes a picture of the size: "ok" renders only then.
  bool Fits() const;
  CTextFieldSet& Fields() { return fields_; }

 private:
  CTxElement* Text(const char* name) const;
  // The value a field shows.
  double FieldValue(int32_t index) const;
  void ComputeAspect();
  void ShowRotate();
  void ShowMemory();
  // The list text `index` of the element, in the Windows set.
  std::string OwnText(CTxElement* element, int32_t index) const;

  CTextFieldSet fields_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t dpi_ = 72;
  bool rotate_ = false;
  double outWidth_ = 0;
  double outHeight_ = 0;
  double aspectW_ = 1;
  double aspectH_ = 1;
  // 64 bits: the largest picture needs more than 4 GB.
  uint64_t bytes_ = 0;
  CDocumentView* window_ = nullptr;
};
