/*
 * Turns packed colours into greys, writing one brightness level to red, green and blue while the
 * top byte passes through; a preset's colours are overwritten in place.
 */
#include "mateditors/dte/TextureGrey.h"

#include <initializer_list>

#include "materials/texture/CTxtData.h"
#include "quorl/CImVector.h"

uint32_t FrameworkGrey(uint32_t colour) {
  const uint32_t grey = CImVector(colour).Gray().v & 0x00FFFFFFu;
  return (colour & 0xFF000000u) | grey;
}

uint32_t WeightedGrey(uint32_t colour) {
  const uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
  // The weights add up to 256, so white stays 255 and the result always fits one byte. Pure red
  // gives 77 * 255 / 256 = 76, rounded down.
  const uint32_t grey = (77 * r + 151 * g + 28 * b) / 256;
  return (colour & 0xFF000000u) | (grey << 16) | (grey << 8) | grey;
}

void GreyTextureColours(CTxtData& data) {
  auto framework = [](uint32_t& c) { c = FrameworkGrey(c); };
  auto weighted = [](uint32_t& c) { c = WeightedGrey(c); };
  CTxtColorMap& global = data.colorMap;
  CTxtColorMap& first = data.components[0].colorMap;
  CTxtColorMap& second = data.components[1].colorMap;
  CTxtColorMap& third = data.components[2].colorMap;
  for (uint32_t* c : {&global.colorA, &global.colorB, &global.colorC, &first.colorA, &first.colorB,
                      &first.colorC, &second.colorA})
    framework(*c);
  for (uint32_t* c : {&second.colorB, &second.colorC, &third.colorA, &third.colorB, &third.colorC})
    weighted(*c);
}
