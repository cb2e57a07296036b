/*
 * Draws a box as twelve object-space lines between its eight corners.
 */
#include "scene/CWireframeViewBase.h"

void CWireframeViewBase::DrawBox(const C3dBox& box) {
  const C3dVector& a = box.min;
  const C3dVector& b = box.max;
  // Corners i and i + 4 differ only in z, and each four run round their face, so % 4 closes 3 to
  // 0.
  const C3dVector c[8] = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z},
                          {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}};
  for (int i = 0; i < 4; ++i) {
    DrawLine(c[i], c[(i + 1) % 4], false);          // near face
    DrawLine(c[4 + i], c[4 + (i + 1) % 4], false);  // far face
    DrawLine(c[i], c[4 + i], false);                // between them
  }
}
