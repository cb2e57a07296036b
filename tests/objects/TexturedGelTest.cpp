// A light whose gel is driven by a picture texture colours the light it sends with the picture
// where the light leaves through its far face, for the cone, cube and cylinder lights alike.
#include <gtest/gtest.h>

#include <memory>

#include "materials/C3dBaseTexture.h"
#include "materials/C3dCImage.h"
#include "materials/CPictTexture.h"
#include "math/C3dBox.h"
#include "objects/C3dConeLight.h"
#include "objects/C3dCubeLight.h"
#include "objects/C3dCylLight.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/CShadingContext.h"

namespace {

constexpr uint32_t Pixel(uint32_t r, uint32_t g, uint32_t b) {
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Pixel (c, r) of a 4 x 4 picture: every pixel its own colour.
uint32_t PixelAt(int32_t c, int32_t r) { return Pixel(10 * c + r + 1, 40 + 20 * c, 200 - 30 * r); }

float Channel(uint32_t pixel, int shift) { return float((pixel >> shift) & 0xff) * 0.003921569f; }

// A gel whose diffuse colour shows the picture by the light's own u, v (mapping kind 2, scale 1),
// over a plain diffuse colour that must not show.
C3dBaseMaterial* PictureGel() {
  auto* picture = new C3dCImage;
  EXPECT_EQ(picture->Create(4, 4), 0);
  for (int32_t r = 0; r < 4; ++r)
    for (int32_t c = 0; c < 4; ++c) picture->SetPixel(c, r, PixelAt(c, r));
  CPictTexture* texture = nullptr;
  EXPECT_EQ(CPictTexture::CreateWithImage(texture, picture), 0);
  texture->SetMapping(2, 2);  // bit 1: the picture scale is 1 - s
  texture->SetScale(C3dVector(0.0, 0.0, 0.0));
  C3dBaseMaterial* gel = C3dBaseMaterial::Create();
  for (float& v : gel->ColorChannel(0).value) v = 0.5f;
  gel->SetChannelTexture(texture, 0, 0);
  gel->Channel(0).driver = 0x10000000u;  // tray A
  gel->UpdateTexturedFlag();
  EXPECT_EQ(gel->PrepareShading(), 0);
  return gel;
}

TEST(TexturedGel, LightTakesThePicturesColourWhereItLeavesTheLight) {
  struct Case {
    const char* name;
    C3dObject* (*make)();
    C3dVector near, far;  // two lit points (light space) whose gel u, v are (0.25, 0.5) and (0.75, 0.5)
  } cases[] = {
      // The cone's gel point lies on its base along the line from the apex.
      {"cone", &C3dConeLight::Create, C3dVector(0.0, 0.0, 0.25), C3dVector(0.0, 0.0, -0.25)},
      // The cube's bottom face, 0..1 across: u = x + 0.5, v = z + 0.5.
      {"cube", &C3dCubeLight::Create, C3dVector(-0.25, 0.0, 0.0), C3dVector(0.25, 0.0, 0.0)},
      // The cylinder's bottom disc: u = the angle from +x, v = the radius.
      {"cylinder", &C3dCylLight::Create, C3dVector(0.0, 0.0, 0.5), C3dVector(0.0, 0.0, -0.5)},
  };
  CShadingContext context(C3dBox(C3dVector(-5.0, -5.0, -5.0), C3dVector(5.0, 5.0, 5.0)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<C3dLight> light(static_cast<C3dLight*>(c.make()));
    light->SetColor(CRGBColor(1.0f, 1.0f, 1.0f));
    light->SetIntensity(5.0);
    light->SetMaterial(PictureGel());
    // u = 0.25 and 0.75 fall on columns 1 and 3, v = 0.5 on row 2 (rows count from the top).
    const struct {
      C3dVector point;
      uint32_t pixel;
    } points[] = {{c.near, PixelAt(1, 2)}, {c.far, PixelAt(3, 2)}};
    for (const auto& p : points) {
      CRGBColor colour;
      double intensity = 0.0;
      light->Illuminate(&context, p.point, colour, intensity);
      EXPECT_EQ(intensity, 5.0);
      EXPECT_FLOAT_EQ(colour.r, Channel(p.pixel, 16));
      EXPECT_FLOAT_EQ(colour.g, Channel(p.pixel, 8));
      EXPECT_FLOAT_EQ(colour.b, Channel(p.pixel, 0));
    }
  }
}

}  // namespace
