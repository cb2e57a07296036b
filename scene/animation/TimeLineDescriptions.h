#pragma once
// The display names of animatable parameters that the time line shows beside their tracks. They
// live in the resource file "tldescriptions.dat" in the data folder, as 15 text lists, one per
// group of element classes; item k of a list names the class's k-th own parameter. The lists are
// loaded once at start-up and kept for the whole run.
#include <cstdint>

class CFileSp;
class CMemBlock;

// The lists and the element classes that name their parameters from them.
enum ParamDescriptionList : int32_t {
  kParamsObjectBase = 0,
  kParamsMotionPath = 1,
  kParamsHeightField = 2,
  kParamsLightBase = 3,
  kParamsSunLight = 4,
  kParamsCamera = 5,
  kParamsSky = 6,
  kParamsMaterial = 7,
  kParamsTorus = 8,
  kParamsCubeLight = 9,
  kParamsSquareLight = 10,
  kParamsCylinderLight = 11,
  kParamsConeLight = 12,
  kParamsTextureMapping = 13,
  kParamsProceduralTexture = 14,
  kParamDescriptionLists = 15,
};

// Opens "tldescriptions.dat" in `folder` (relative to the program's folder, ending in "/") and
// loads the 15 lists. The first failing list ends loading with its error; the lists before it stay
// loaded. Loading again first frees what was loaded.
int32_t LoadParamDescriptions(const char* folder);
// The same from a file the caller has already found (a data folder named by the user's
// environment or an installed one, which need not lie beside the program).
int32_t LoadParamDescriptionsFrom(const CFileSp& file);
// Deletes the lists and closes the file. 0.
int32_t FreeParamDescriptions();
// Copies item `item` of list `list`, with its terminating zero, into `out` (resized to fit).
// 16 for a list number outside 0..14, 6 for a list that is not loaded or an item it does not
// have, 9 when the block cannot be resized, or the list's error when it cannot be held.
int32_t GetParamDescription(int32_t list, int32_t item, CMemBlock& out);
