#pragma once
// The torus primitive, the one primitive with parameters of its own: the minor radius r of its
// tube and the major radius R of the tube's centre circle, which lies in the plane y = 0 about
// the y axis of object space. Its box follows the radii whenever they change. All tori draw one
// shared wire shape, refilled when a torus of other radii or at another detail is drawn.
#include <cstdint>

#include "objects/CTorusShape.h"
#include "objects/TorusCrossings.h"
#include "scene/C3dObject.h"

class CPreviewMesh;
class TorusReadState;

class C3dTorusType : public C3dObject, public CTorusShape {
 public:
  static constexpr FourCC kKind = MakeFourCC("toru");
  static constexpr const char* kClassName = "C3dTorusType";
  enum Params : int32_t {
    kParamMinorRadius = kObjectParamCount,
    kParamMajorRadius,
    kTorusParamCount,
  };
  // Version, minor radius, major radius, the two tracks' entry ids.
  static constexpr uint32_t kOwnRecordSize = 28;
  // The radii every new torus of the editing commands gets.
  static constexpr double kNewMinorRadius = 1.0;
  static constexpr double kNewMajorRadius = 3.0;

  ~C3dTorusType() override;

  FourCC GetKind() const override { return kKind; }
  const char* GetClassName() const override { return kClassName; }
  // Both radii and the box they give, then the object part.
  int32_t CopyTo(C3dElement* destination) const override;
  void DiscardReadState() override;
  uint32_t GetRecordSize() const override { return C3dObject::GetRecordSize() + kOwnRecordSize; }
  int32_t ReadRecord(CSpoolMem* buffer, uint32_t& offset) override;
  int32_t WriteRecord(CSpoolMem* buffer, uint32_t& offset) override;
  int32_t ReadElement(CSpoolSys* system, CSubscriber* buffer, int32_t id) override;
  int32_t WriteElement(CResourceEnv* environment, CSubscriber* buffer) override;
  int32_t CreateTrack(int32_t parameter) override;
  void BindTracks() override;
  int32_t GetParamCount() const override { return kTorusParamCount; }
  int32_t GetParamName(int32_t parameter, CMemBlock& text) const override;
  // The object's evaluation, then the box for the radii the tracks gave.
  int32_t Evaluate(double time, bool& changed, int32_t parameter) override;
  bool HasEditor() const override { return true; }

  bool FirstHit(CRay& ray) override;
  // Every crossing of the whole line, the object's list then sorted by distance; a line that
  // only touches the surface (fewer than two crossings) adds none.
  bool AllHits(CRay& ray, bool closing) override;
  double GetMinDensity() const override { return 0.0; }
  double GetDensity(const C3dVector&) override { return 1.0; }
  bool IsInside(const C3dVector& point) override;
  bool IsClosedShape() const override { return true; }
  bool CanBeBoolean() const override { return true; }
  bool IsUnbounded() const override { return false; }
  bool HasVolume() const override { return true; }
  int32_t GetPolygonCount() const override { return 256; }
  const C3dBox& GetLocalBounds() const override { return box_; }
  void ComputeWorldBounds(C3dBox& box, const C3dMatrix& world) override;
  // Refills the shared shape when this torus differs from the one last drawn, then draws it.
  bool DrawWireframe(CWireframeViewBase& view, int32_t detail, bool fast) override;
  Creator GetCreator() const override { return &Create; }

  // What torus undo needs.
  bool IsValidTorus() const override { return IsValid(); }
  double MajorRadius() const override { return major_; }
  double MinorRadius() const override { return minor_; }
  void SetRadii(double major, double minor) override {
    major_ = major;
    minor_ = minor;
  }
  void SetLocalBox(const C3dBox& box) override { box_ = box; }
  // Sets both radii and the box they give.
  void SetShape(double major, double minor);

  static C3dObject* Create();
  static int32_t CreatePreviewMeshes();
  static int32_t DeletePreviewMeshes();
  static const CPreviewMesh* PreviewMesh();
  // Rings about the y axis in steps of 360/level degrees, each a circle of the tube in the same
  // steps, joined ring to ring and the last ring to the first. 0, or 9 when a table cannot grow.
  static int32_t FillPreviewMesh(CPreviewMesh& mesh, uint32_t level, double major, double minor);

 private:
  TorusRadii Radii() const { return TorusRadii{major_, minor_}; }
  void FitBox() { box_ = TorusBox(Radii()); }
  void SetOwnReadState(TorusReadState* state);

  double minor_ = 0.0;
  double major_ = 0.0;
  C3dBox box_{C3dVector(0.0), C3dVector(0.0)};
  TorusReadState* ownReadState_ = nullptr;
};
