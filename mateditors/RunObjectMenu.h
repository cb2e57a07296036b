#pragma once
// The preview options menus of the material and object previews: a menu resource whose items'
// command words are the preview scene's menu codes. Items the scene reports checked carry a check
// mark; the chosen item's code goes to the scene.
#include <cstdint>

#include "quorl/QGeometry.h"

class CPreviewScene;
class CResourceEnv;

// Pops menu `number` of `resources` up at a desktop point: 26 when an item was chosen and taken,
// 0 when nothing was chosen, else the menu's loading error or the scene's.
int32_t RunObjectMenu(CPreviewScene& scene, CResourceEnv* resources, int32_t number, QPoint desktop);
