/*
 * Gives the four queries beside Illuminate a shared default of white and amount 1, so a model that
 * overrides none of them lets shadow, reflected and transmitted rays carry on undimmed.
 */
#include "render/CIllumModel.h"

namespace {
void White(CRGBColor& colour, double& amount) {
  colour = CRGBColor(1.0f, 1.0f, 1.0f);
  amount = 1.0;
}
}  // namespace

void CIllumModel::GetTransmission(CRay&, const CShadeRecord&, CRGBColor& colour, double& amount) {
  White(colour, amount);
}
void CIllumModel::GetReflection(CRay&, const CShadeRecord&, CRGBColor& tint, double& amount) {
  White(tint, amount);
}
void CIllumModel::GetRefractionFilter(CRay&, const CShadeRecord&, CRGBColor& filter, double& amount) {
  White(filter, amount);
}
void CIllumModel::GetFurtherTerm(CRay&, const CShadeRecord&, CRGBColor& colour, double& amount) {
  White(colour, amount);
}
