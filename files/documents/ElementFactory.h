#pragma once
// Making elements for the entries of a document: the scene objects by their family and kind
// codes, and any element by a creator, each then read from its entry (class name, id).
#include <cstdint>

#include "quorl/QuorlTypes.h"

class C3dElement;
class C3dObject;
class CResourceEnv;
class CSubscriber;

using ElementCreator = C3dElement* (*)();

// The creator of the scene object class of those codes; null for codes no class has.
C3dObject* (*ObjectCreatorFor(FourCC family, FourCC kind))();

// Creates one element with the creator and reads it from the entry of its class with that id:
// 0 with the element in `out`, 9 when the creator gives nothing or an element that is not valid,
// or the element's read result (the element is then deleted and `out` is null).
int32_t ReadElementEntry(CResourceEnv& file, CSubscriber& buffer, int32_t id, C3dElement*& out,
                         ElementCreator creator);
// The same through the class of the codes: 6 for codes no class has.
int32_t CreateElementFromCodes(FourCC family, FourCC kind, int32_t id, C3dObject*& out, CResourceEnv& file,
                               CSubscriber& buffer);
