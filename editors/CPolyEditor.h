#pragma once
// The dialog "edit poly": smooths the shading of the selected triangle meshes by a crease angle
// or switches smoothing off, sets their solid flag, and shows the progress of the smoothing while
// it runs (the mesh code reports through the progress service; the dialog listens while smoothing).
#include <cstdint>
#include <string>

#include "app/CPaletteCanvas.h"
#include "quorl/CProgress.h"
#include "quorl/QuorlTypes.h"

class CEditedDocument;
class CObjectTable;
class CTxElement;
class CUIController;

class CPolyEditor : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "edit poly";
  static constexpr uint32_t kSolidFlag = 0x2000000;
  static constexpr int32_t kMaxAngle = 180;
  static constexpr uint32_t kSliderColour = 0x7F2020;
  // The status texts of "status text"'s list.
  enum StatusText : int32_t {
    kMeshCountText = 0,
    kPolygonText = 1,
    kMeshPrefixText = 2,
    kProgressText = 3,
    kDoneText = 4,
    kPrepareText = 5,
    kAngleText = 6,
  };
  static constexpr FourCC kNormal = MakeFourCC("norm"), kPrepare = MakeFourCC("prep"),
                          kDone = MakeFourCC("done"), kSlider = MakeFourCC("sldr"),
                          kProgress = MakeFourCC("proc");

  CPolyEditor(CUICommandFunction& function, CResourceEnv* env, CUIController& controller);
  ~CPolyEditor() override;

  int32_t SetupFromResource(CResourceEnv* env) override;
  int32_t Open(CObjectTable& objects);
  int32_t HandleElementMessage(CElementMessage& message) override;
  // Escape closes the dialog as "ok" does but leaves the solid flags as they were: the dialog has
  // no cancel, and its smoothing has acted already.
  int32_t HandleKeyDown(const CEvent& event) override;
  static int32_t Heartbeat(void* data, CCFEntryParms* parms);
  static int32_t DragAngleSlider(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t DrawAngleSlider(CElement* element, void* arg, CImage& image);

  void SyncSolidFlag(bool read);
  void BeginProgress(int32_t phase, int32_t total);
  void StepProgress(int32_t step);
  void ShowStatus(FourCC code, int32_t a, int32_t b, int32_t c);
  void BuildProgressFormat();
  int32_t SmoothSelected(int32_t angle, bool smooth);

  int32_t Angle() const { return angle_; }
  uint8_t SolidFlag() const { return solid_; }
  int32_t ReportStep() const { return reportStep_; }
  int32_t Reports() const { return reports_; }
  std::string StatusShown() const;

 private:
  static void ProgressEvent(void* subscriber, int32_t event, const CProgressRecord& record);
  CTxElement* Status() const;
  std::string StatusEntry(int32_t index) const;
  void ShowSolidCheck();
  CEditedDocument* Window() const;
  // Drops the document's older edit before a change that has no undo of its own.
  void ForgetUndo();

  CUIController& controller_;
  CObjectTable* objects_ = nullptr;
  int32_t meshCount_ = 0;
  int32_t polygonTotal_ = 0;
  int32_t angle_ = 85;
  uint8_t solid_ = 0;
  int32_t processed_ = 0;
  int32_t phase_ = 0;
  int32_t runningPhase_ = 0;  // the mesh call under way: 1 face normals, 2 smoothing
  int32_t total_ = 0;
  int32_t steps_ = 0;
  int32_t reportStep_ = 0;
  int32_t nextReport_ = 0;
  int32_t percent_ = 0;
  int32_t reports_ = 0;
  std::string format_;
  bool subscribed_ = false;
};
