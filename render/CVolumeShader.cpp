#include "render/CVolumeShader.h"

#include <cmath>

#include "math/C3dBox.h"
#include "math/C3dMatrix.h"
#include "scene/C3dBaseMaterial.h"
#include "scene/C3dObject.h"

namespace {

double At(const C3dVector& v, int i) { return (&v.x)[i]; }

// Channel of the material's transparency value.
constexpr int32_t kTransparencyChannel = 3;

}  // namespace

double CVolumeShader::MarchStep(double quality, int32_t depth) {
  const double e = (-1e-10 < quality && quality < 1e-10) ? -10.0 : std::log10(quality);
  double step = 0.001 + 0.999 * std::exp2(e * 11.541560327111707);  // e^(8 e) = 2^(8 e / ln 2)
  if (depth > 1) step *= depth;
  return step;
}

// The object's box is scaled to 2 units on every axis. For an untextured material (t equal to
// the material's own transparency) the opacity is min(1, (L / k)^2): thin walls are clear, thick
// ones opaque, and a more transparent material needs a longer path.
double CVolumeShader::ThicknessOpacity(const C3dVector& p1, const C3dVector& p2, C3dObject& object,
                                       double t) {
  const C3dBox& box = object.GetLocalBounds();
  double sigma[3];
  for (int i = 0; i < 3; ++i) {
    const double extent = At(box.max, i) - At(box.min, i);
    sigma[i] = extent != 0.0 ? 2.0 / extent : 1.0;
  }
  const C3dMatrix& inverse = object.Transform().InverseWorldMatrix();
  C3dVector a, b;
  inverse.TransformPoint(p1, a);
  inverse.TransformPoint(p2, b);
  const C3dVector d((b.x - a.x) * sigma[0], (b.y - a.y) * sigma[1], (b.z - a.z) * sigma[2]);
  const double length = std::sqrt(d.LengthSq());
  C3dBaseMaterial* material = object.Material();
  const double tm = material ? material->ValueChannel(kTransparencyChannel).value : 0.0;
  double k = 2.0 - (0.5 - tm) * 1.8;
  k = k < 1.0 ? 1.0 : (k > 3.0 ? 3.0 : k);
  double x = (length / k) * (length / k);
  if (x > 2.0) x = 2.0;
  double y = t == 0.0 ? 1.0 - x : (t - tm) * (tm + 1.0) + 1.0 - x;
  y = y < 0.0 ? 0.0 : (y > 1.0 ? 1.0 : y);
  return 1.0 - y;
}
