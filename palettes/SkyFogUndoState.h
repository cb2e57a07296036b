#pragma once
// What sky & fog undo keeps of the document's sky: the palette's record and beside it all that the
// record cannot say (every flag and parameter of the sky, its stars, the shapes of both cloud
// textures and the sun's light). A preset or the default sky sets such things, and Undo of the next
// edit must bring back the sky there was, not the record written over the sky there is.
#include <cstdint>

#include "materials/texture/CTxtData.h"
#include "math/C3dVector.h"
#include "math/CRGBColor.h"
#include "palettes/SkyFogSettings.h"
#include "render/sky/CSkySettings.h"

class SkyFogUndoState : public CSkySnapshot {
 public:
  SkyFogSettings record;
  bool hasSky = false;
  CSkySettings sky;
  bool hasCloud[2] = {false, false};
  CTxtData clouds[2];
  bool hasSun = false;
  struct Sun {
    CRGBColor colour, disc, halo, lightColour;
    double intensity = 0.0, radius = 0.0, shadowAmbient = 0.0, lightIntensity = 0.0;
    C3dVector vector, lightDirection;
    uint32_t renderFlags = 0;
  } sun;
};
