#pragma once
// The standard illumination model: diffuse and specular light of every lamp with shadows, light
// through translucent surfaces from behind, ambient and sky light; and the colours and amounts
// with which shadow, reflected and transmitted rays continue, with more reflection and less
// transmission at grazing angles for refracting materials. Stateless: one shared instance serves
// every material.
#include "render/CIllumModel.h"

class CStdIllumModel final : public CIllumModel {
 public:
  // The one instance of the program.
  static CStdIllumModel& Shared();

  void Illuminate(CRay& ray, const CShadeRecord& shade, CRGBColor& colour) override;
  void GetTransmission(CRay& ray, const CShadeRecord& shade, CRGBColor& colour, double& amount) override;
  void GetReflection(CRay& ray, const CShadeRecord& shade, CRGBColor& tint, double& amount) override;
  void GetRefractionFilter(CRay& ray, const CShadeRecord& shade, CRGBColor& filter, double& amount) override;
  void GetFurtherTerm(CRay& ray, const CShadeRecord& shade, CRGBColor& colour, double& amount) override;
};
