#pragma once
// An illumination model: turns a hit and its shade record into light, and says with which colour
// and amount shadow, reflected and transmitted rays carry on. Materials point to one; the
// standard model (CStdIllumModel) serves every material the system makes.
#include "math/CRGBColor.h"

class CRay;
struct CShadeRecord;

class CIllumModel {
 public:
  CIllumModel() = default;
  CIllumModel(const CIllumModel&) = delete;
  CIllumModel& operator=(const CIllumModel&) = delete;
  virtual ~CIllumModel() = default;

  // The local light at the ray's hit.
  virtual void Illuminate(CRay& ray, const CShadeRecord& shade, CRGBColor& colour) = 0;
  // How much light a shadow ray carries through the surface.
  virtual void GetTransmission(CRay& ray, const CShadeRecord& shade, CRGBColor& colour, double& amount);
  // Tint and strength of the reflected ray.
  virtual void GetReflection(CRay& ray, const CShadeRecord& shade, CRGBColor& tint, double& amount);
  // Filter and strength of the transmitted ray.
  virtual void GetRefractionFilter(CRay& ray, const CShadeRecord& shade, CRGBColor& filter, double& amount);
  // A further query of the same form that nothing asks; it answers white and 1.
  virtual void GetFurtherTerm(CRay& ray, const CShadeRecord& shade, CRGBColor& colour, double& amount);
};
