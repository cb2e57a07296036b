#pragma once
// Helpers of the placement operations that other code shares.
#include "math/C3dBox.h"

// Maximum minus minimum per axis.
void BoxExtent(const C3dBox& box, C3dVector& out);
