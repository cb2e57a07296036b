/*
 * Converts scene matrices, points and colours from double or packed form to the kernel's float
 * types, and sets the colours that wire drawing starts from.
 */
#include "scene/RealtimeDrawing.h"

#include "ostrum/CContextBase.h"
#include "scene/C3dObject.h"
#include "scene/CDocumentModel.h"

CMatrix ToKernelMatrix(const C3dMatrix& m) {
  CMatrix out;
  for (int row = 0; row < 4; ++row) {
    // Only three columns are copied; the fourth is filled in below as 0, 0, 0, 1.
    for (int col = 0; col < 3; ++col) out.m[row][col] = float(m.m[row][col]);
    out.m[row][3] = row == 3 ? 1.0f : 0.0f;
  }
  return out;
}

CPosition ToKernelPosition(const C3dVector& p) { return CPosition{float(p.x), float(p.y), float(p.z)}; }

CRGBAColor RealtimeWireColor(const C3dObject& object) {
  // Tested first, so selection wins over highlighting; an object without a document never shows as
  // highlighted.
  if (object.Flags() & C3dObject::kSelected) return redC;
  const CDocumentModel* document = object.Document();
  if (document && document->HighlightDisplay() && (object.Flags() & C3dObject::kHighlighted)) return blueC;
  return OpaqueColor(object.WireColor());
}

CRGBAColor OpaqueColor(uint32_t rgb) {
  // 0xFF8000 gives red 255 / 255 = 1.0, green 128 / 255 = about 0.502 and blue 0.0.
  auto channel = [rgb](int shift) { return float((rgb >> shift) & 0xFF) / 255.0f; };
  return CRGBAColor{channel(16), channel(8), channel(0), 1.0f};
}

void ResetWireMaterial(CContextBase& context) {
  context.SetAmbient(blackC);
  context.SetDiffuse(blackC);
  context.SetSpecular(blackC);
  context.SetShininess(0.0f);
}
