/*
 * Unites the visited objects' world boxes; the first replaces box_, whose initial zero box would
 * pull in the origin.
 */
#include "scene/CBoundsWalker.h"

#include "quorl/QuorlResults.h"
#include "scene/C3dObject.h"

int32_t CBoundsWalker::VisitObject(C3dObject* object, const C3dMatrix&) {
  C3dBox box;
  C3dBox::Transform(box, object->GetLocalBounds(), object->Transform().WorldMatrix());
  if (boxSet_) {
    box_.Union(box);
  } else {
    box_ = box;
    boxSet_ = true;
  }
  return kResultOK;
}
