#pragma once
// What 'cpma' copies from the first selected object and 'pama' gives every selected object: the
// centre of its world box, its size, world rotation and shear. Before any copy it holds the
// placement of a new object at the origin.
#include "math/C3dVector.h"

struct CMatrixClipboard {
  C3dVector centre{0.0, 0.0, 0.0};
  C3dVector size{2.0, 2.0, 2.0};
  C3dVector rotation{0.0, 0.0, 0.0};
  C3dVector shear{0.0, 0.0, 0.0};
};
