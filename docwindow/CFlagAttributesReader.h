#pragma once
// Reads the attributes that the window's flag keys change (boolean mode, show origin) with every
// other flag of the object, for an attributes undo. The placement axes are left disabled, so
// taking such an edit back leaves every object where it is.
#include "scene/CObjAttrs.h"

class CFlagAttributesReader final : public CAttributesReader {
 public:
  int32_t ReadAttributes(CObjAttrs& record, C3dObject* object) override;
};
