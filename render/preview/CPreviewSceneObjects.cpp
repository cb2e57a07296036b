// The shown object of the preview scene: the cached shapes, the ground, the copy of a scene
// object or light, the materials they wear and the sky options of the preview-object menu.
#include "objects/C3dCircle.h"
#include "objects/C3dCone.h"
#include "objects/C3dCube.h"
#include "objects/C3dCylinder.h"
#include "objects/C3dPyramid.h"
#include "objects/C3dSphere.h"
#include "objects/C3dSquare.h"
#include "objects/C3dSunLight.h"
#include "objects/C3dTorusType.h"
#include "quorl/CImage.h"
#include "quorl/QuorlResults.h"
#include "render/preview/CPreviewScene.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dLight.h"
#include "terrain/C3dHeightField.h"

namespace {

// Chooses and makes the object the preview scene shows. A menu choice or the document's selection
// becomes a preview-object code, and SetPreviewObject turns that code into a cached shape, a clone
// of a document object, the ground, or a change of ground material or sky. ShowObject then
// rebuilds the object list and begins a frame, after which the materials are put on and the frame
// is restarted. The shown object is a plain pointer to something the scene owns, so the lists must
// be rebuilt whenever that object is replaced or deleted.
constexpr double kQuarterTurn = -1.570796326795;
constexpr FourCC kLightFamily = MakeFourCC("lght");
// The render flags a previewed light takes over from the light it copies: its light bits.
constexpr uint32_t kLightCopiedFlags = C3dLight::kRenderIsLight | C3dLight::kRenderVisibleLight |
                                       C3dLight::kRenderNoFalloff | C3dLight::kRenderNoShadows |
                                       C3dLight::kRenderShapedLight | C3dLight::kRenderInfinite |
                                       C3dLight::kRenderInverseSquare | C3dLight::kRenderLightSpare;

// How MakeShape builds one cached shape. The position of an entry in kShapes is also its slot in
// shapes_, so the two must keep the same order and length.
struct ShapeSpec {
  FourCC code;
  // Gives a new object that the caller owns, or null. MakeShape still has to check IsValid on it.
  C3dObject* (*create)();
  C3dVector size;
  double turn;  // about x
  double height;
};

// In cache order: sphere, cylinder, cube, cone, terrain, torus, pyramid, disk, square.
const ShapeSpec kShapes[CPreviewScene::kShapeCount] = {
    {CPreviewScene::kSphere, &C3dSphere::Create, C3dVector(2.5, 2.5, 2.5), 0.0, 1.26},
    {CPreviewScene::kCylinder, &C3dCylinder::Create, C3dVector(2.5, 2.5, 2.5), 0.0, 1.26},
    {CPreviewScene::kBox, &C3dCube::Create, C3dVector(2.5, 2.5, 2.5), 0.0, 1.26},
    {CPreviewScene::kCone, &C3dCone::Create, C3dVector(2.5, 2.5, 2.5), 0.0, 1.26},
    {CPreviewScene::kTerrain, &C3dHeightField::CreatePlain, C3dVector(8.0, 2.0, 8.0), 0.0, 1.25},
    {CPreviewScene::kTorus, &C3dTorusType::Create, C3dVector(2.5, 0.75, 2.5), kQuarterTurn, 1.25},
    {CPreviewScene::kPyramid, &C3dPyramid::Create, C3dVector(2.5, 2.5, 2.5), 0.0, 1.26},
    {CPreviewScene::kDisk, &C3dCircle::Create, C3dVector(2.5, 2.5, 2.5), kQuarterTurn, 1.26},
    {CPreviewScene::kSquare, &C3dSquare::Create, C3dVector(2.5, 2.5, 2.5), kQuarterTurn, 1.26},
};

// Gives the slot of a shape code, or -1 for codes that name no cached shape, such as 'pcur' or
// 'prng'; callers use the sign to tell the two apart. 'pcyl' gives 1.
int32_t ShapeSlot(FourCC code) {
  for (int32_t i = 0; i < CPreviewScene::kShapeCount; ++i)
    if (kShapes[i].code == code) return i;
  return -1;
}

// Keeps a material alive across a change of the objects that wear it.
class MaterialHold {
 public:
  explicit MaterialHold(C3dBaseMaterial* material) : material_(material) {
    if (material_) material_->AddUse();
  }
  ~MaterialHold() {
    // The last user deletes the material, so a hold that outlives the other users frees it here.
    if (material_ && material_->DropUse() <= 0) delete material_;
  }
  MaterialHold(const MaterialHold&) = delete;
  MaterialHold& operator=(const MaterialHold&) = delete;
  C3dBaseMaterial* Get() const { return material_; }

 private:
  C3dBaseMaterial* material_;
};

// A copy of the object and of its group's members, owned by `out`, the copy first. The copies
// follow no target: an undo of the document keeps the trackers of the objects it deletes.
int32_t CopyTree(C3dObject& object, std::vector<std::unique_ptr<C3dObject>>& out) {
  // Works through `out` while it grows: each copy appends its own children, so nested groups are
  // reached level by level. Only the validity of the top copy is checked, and on failure `out` is
  // left empty.
  out.clear();
  C3dObject* copy = object.Clone(nullptr, true, false, false);
  if (!copy) return kResultOutOfMemory;
  out.emplace_back(copy);
  for (size_t i = 0; i < out.size(); ++i) {
    // The reference is to the object, not to the vector's element, so it stays good when
    // emplace_back moves the storage.
    C3dObject& made = *out[i];
    made.SetTrackTarget(nullptr);
    for (uint32_t c = 0; c < made.ChildCount(); ++c) out.emplace_back(made.Child(c));
  }
  if (copy->IsValid()) return kResultOK;
  out.clear();
  return kResultNotValid;
}

}  // namespace

// Fills the slot only when every step has succeeded. After a failure the slot stays null, and the
// next request for the shape tries again.
int32_t CPreviewScene::MakeShape(int32_t slot) {
  const ShapeSpec& spec = kShapes[slot];
  C3dObject* made = spec.create();
  if (!made) return kResultOutOfMemory;
  if (!made->IsValid()) {
    delete made;
    return kResultNotValid;
  }
  // Owned from here on, so that the early return of a failed fractal frees the shape.
  std::unique_ptr<C3dObject> shape(made);
  if (spec.code == kTorus) {
    static_cast<C3dTorusType*>(made)->SetShape(C3dTorusType::kNewMajorRadius, C3dTorusType::kNewMinorRadius);
  } else if (spec.code == kTerrain) {
    auto* terrain = static_cast<C3dHeightField*>(made);
    terrain->SetSymmetric(false);
    if (const int32_t result = terrain->NewFractal()) return result;
  }
  made->SetTransform(C3dVector(spec.turn, 0.0, 0.0), spec.size, C3dVector(0.0, spec.height, 0.0));
  shapes_[slot] = std::move(shape);
  return kResultOK;
}

// The one place here that sets shown_, so the pointer and the object list change together. Null
// leaves just the ground listed.
void CPreviewScene::ShowObject(C3dObject* object) {
  shown_ = object;
  objects_.Clear();
  if (ground_) objects_.Append(ground_.get(), 1);
  // The ground is listed once even when it is the shown object.
  if (object && object != ground_.get()) objects_.AppendTree(object, true);
  // A copy no longer listed goes; the frame below builds the job's accelerator without it.
  if (!copy_.empty() && copy_.front().get() != object) copy_.clear();
  if (picture_) renderer_.BeginFrame(picture_->Width(), picture_->Height());
}

int32_t CPreviewScene::ShowCopyOf(C3dObject* object) {
  std::vector<std::unique_ptr<C3dObject>> copy;
  const int32_t made = object ? CopyTree(*object, copy) : kResultOK;
  // The copy shown before goes once the lists hold the new one.
  std::vector<std::unique_ptr<C3dObject>> previous = std::move(copy_);
  // copy_ must hold the new copy before ShowObject runs, because ShowObject clears copy_ when its
  // first entry is not the object shown.
  copy_ = std::move(copy);
  ShowObject(made == kResultOK && !copy_.empty() ? copy_.front().get() : nullptr);
  return made;
}

int32_t CPreviewScene::SetPreviewObject(FourCC code, C3dObject* object) {
  // Held before anything changes: replacing a clone may delete the last object that wears the
  // material, which is still needed for the next one.
  MaterialHold previous(shown_ ? shown_->Material() : nullptr);
  int32_t result = kResultOK;
  const int32_t slot = ShapeSlot(code);
  if (slot >= 0) {
    DropPreviewedLight();
    C3dObject* shape = shapes_[slot].get();
    // The shape is already on show, so the frame in progress goes on without a restart.
    if (shape && shape == shown_) return kResultOK;
    if (!shape) {
      result = MakeShape(slot);
      // Still null when MakeShape failed; then no object is shown, the material step is skipped
      // and the error is returned at the end.
      shape = shapes_[slot].get();
    }
    ShowObject(shape);
  } else if (code == kCurrent || code == kLight) {
    if (!object) return kResultOK;
    const int32_t shown = ShowCloneOf(object, code == kLight);
    // The clone was already on show and has only been adjusted, so materials and frame stay as
    // they are.
    if (shown == kResultHandled) return kResultOK;
    result = shown;
  } else if (code == kGround) {
    if (ground_ && groundMaterial_) {
      DropPreviewedLight();
      if (previous.Get()) ground_->SetMaterial(previous.Get());
      ShowObject(ground_.get());
    }
  } else if (code == kNeutralGround) {
    // As the shown object, the ground wears the previewed material, which the neutral one must not
    // replace.
    if (shown_ && shown_ == ground_.get()) return kResultOK;
    if (ground_ && groundMaterial_) {
      if (neutralGround_)
        ground_->SetMaterial(groundMaterial_);
      else if (previous.Get())
        ground_->SetMaterial(previous.Get());
    }
  } else if (code == kOwnSkyAndSun) {
    if (ownSkyAndSun_) {
      if (!ownSky_) {
        if (const int32_t made = MakeOwnSky(false)) return made;
      }
      if (sun_) SetupLight();
      skyInUse_ = ownSky_.get();
    } else {
      // The values are copied into the scene's own sun, so the light itself is not exchanged for
      // the document's.
      if (sun_ && document_ && document_->sun) sun_->CopyFrom(*document_->sun);
      skyInUse_ = document_ ? document_->sky : nullptr;
    }
    if (const int32_t prepared = PrepareSky()) return prepared;
  }
  if (shown_) {
    // An object's own material goes first; one without any takes over the material of the object
    // shown before.
    C3dBaseMaterial* carried = shown_->Material() ? shown_->Material() : previous.Get();
    if (shown_ != ground_.get() && groundMaterial_) {
      if (neutralGround_)
        ground_->SetMaterial(groundMaterial_);
      else if (carried)
        ground_->SetMaterial(carried);
    }
    if (carried) shown_->SetMaterial(carried);
  }
  RestartFrame();
  return result;
}

// Keeps one clone and makes a new one only when `fresh` is set or the kind or family differs;
// otherwise the existing clone is placed again. Gives kResultHandled when the clone was already
// shown, and kResultNotHandled when no valid clone could be made.
int32_t CPreviewScene::ShowCloneOf(C3dObject* object, bool fresh) {
  if (clone_ &&
      (fresh || clone_->GetKind() != object->GetKind() || clone_->GetFamily() != object->GetFamily())) {
    // The light list must let go of the clone before it is deleted.
    if (lights_.Count() > 1 && lights_.At(1) == clone_.get()) DropPreviewedLight();
    // Compared before the deletion, since shown_ still holds the old address afterwards.
    const bool wasShown = shown_ == clone_.get();
    DeleteObject(clone_);
    // Nothing may keep the deleted copy: the lists and the job are rebuilt without it.
    if (wasShown) ShowObject(nullptr);
  }
  if (!clone_) {
    // Tracking nothing, as CopyTree's copies.
    C3dObject* made = object->Clone(nullptr, false, false, true);
    if (!made) return kResultNotHandled;
    clone_.reset(made);
    if (!made->IsValid()) {
      clone_.reset();
      return kResultNotHandled;
    }
  }
  C3dObject& clone = *clone_;
  const bool light = object->GetFamily() == kLightFamily;
  const FourCC kind = object->GetKind();
  const C3dVector none(0.0, 0.0, 0.0);
  if (light) {
    clone.SetTransform(none, C3dVector(2.0, 2.0, 2.0), C3dVector(0.0, 2.0, 0.0));
    DropPreviewedLight();
    lights_.Append(&clone, 1);
    // Only the light bits come from the document's light; its other render flags are masked out.
    clone.SetRenderFlags(object->RenderFlags() & kLightCopiedFlags, true);
  } else {
    // Places the clone for the preview whatever its size in the document: a plain terrain becomes
    // 6 by 1.5 by 6 at height 0.91, a symmetric one 3 on each side at 1.26, and other kinds 2.5 on
    // each side at 1.26.
    C3dVector size(2.5, 2.5, 2.5);
    if (kind == C3dHeightField::kKindPlain) size = C3dVector(6.0, 1.5, 6.0);
    if (kind == C3dHeightField::kKindSymmetric) size = C3dVector(3.0, 3.0, 3.0);
    const double height = kind == C3dHeightField::kKindPlain ? 0.91 : 1.26;
    clone.SetTransform(none, size, C3dVector(0.0, height, 0.0));
    DropPreviewedLight();
  }
  if (shown_ == &clone) return kResultHandled;
  ShowObject(&clone);
  return kResultOK;
}

// Looks at the top selected object, or at the first child of a selected group, one level down.
// With no selection, or with a family that is neither light nor object, the sphere is shown.
int32_t CPreviewScene::UseSelectedObjectShape() {
  C3dObject* selected = nullptr;
  if (document_ && document_->objects) document_->objects->FindSelectedTop(selected);
  if (selected && selected->IsGroup() && selected->Child(0) && selected->Child(0)->IsValid())
    selected = selected->Child(0);
  FourCC code = kSphere;
  if (!selected) return SetPreviewObject(kSphere, nullptr);
  if (selected->GetFamily() == kLightFamily) {
    code = kLight;
  } else if (selected->GetFamily() == C3dObject::kFamily) {
    const FourCC kind = selected->GetKind();
    // Kinds listed here are shown by the scene's own shape or ground, not by a clone; a kind not
    // listed stays at 'pcur' and is cloned. A selected "cube" gives 'pbox'.
    static const struct {
      FourCC kind;
      FourCC code;
    } kCodes[] = {
        {MakeFourCC("circ"), kDisk},     {MakeFourCC("cone"), kCone},   {MakeFourCC("cube"), kBox},
        {MakeFourCC("cylr"), kCylinder}, {MakeFourCC("grou"), kSphere}, {MakeFourCC("pmsh"), kSphere},
        {MakeFourCC("sphr"), kSphere},   {MakeFourCC("tmsh"), kSphere}, {MakeFourCC("plne"), kGround},
        {MakeFourCC("pyra"), kPyramid},  {MakeFourCC("sqre"), kSquare}, {MakeFourCC("toru"), kTorus},
    };
    code = kCurrent;
    for (const auto& c : kCodes)
      if (c.kind == kind) code = c.code;
  }
  return SetPreviewObject(code, selected);
}

int32_t CPreviewScene::ChooseMenuCode(FourCC code) {
  if (ShapeSlot(code) >= 0 || code == kGround) {
    currentCode_ = code;
    return SetPreviewObject(code, nullptr);
  }
  if (code == kCurrent) {
    const int32_t result = UseSelectedObjectShape();
    // Set after the call and even on an error, so the menu marks 'pcur' and not the shape that
    // stands in for the selection.
    currentCode_ = code;
    return result;
  }
  if (code == kNormalView || code == kCloseUp) {
    closeUp_ = code == kCloseUp ? 1 : 0;
    ResetView();
    return kResultOK;
  }
  if (code == kNeutralGround) {
    // Switched before the call, because SetPreviewObject reads the new state. From the initial 1,
    // the first choice gives 0 and the ground takes the shown object's material.
    neutralGround_ = neutralGround_ ? 0 : 1;
    return SetPreviewObject(code, nullptr);
  }
  if (code == kOwnSkyAndSun) {
    ownSkyAndSun_ = ownSkyAndSun_ ? 0 : 1;
    return SetPreviewObject(code, nullptr);
  }
  return kResultOK;
}

bool CPreviewScene::MenuItemChecked(FourCC code) const {
  if (code == kOwnSkyAndSun) return ownSkyAndSun_ != 0;
  if (code == kNeutralGround) return neutralGround_ != 0;
  // The test for 0 keeps an item without a code unmarked while currentCode_ is still 0.
  return code != 0 && code == currentCode_;
}
