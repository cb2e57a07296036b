#pragma once
// Helpers of the objects that draw themselves with the kernel in the real-time view.
#include <cstdint>

#include "math/C3dMatrix.h"
#include "math/C3dVector.h"
#include "ostrum/CMatrix.h"
#include "ostrum/CPosition.h"
#include "ostrum/CRGBAColor.h"

class C3dObject;
class CContextBase;

// A scene matrix as a kernel matrix (the fourth column 0, 0, 0, 1).
CMatrix ToKernelMatrix(const C3dMatrix& m);
CPosition ToKernelPosition(const C3dVector& p);
// The colour an object's wires take: red while selected, blue while highlighted (object flag
// 0x40000) and the document shows highlights, else the object's wire colour. Always opaque.
CRGBAColor RealtimeWireColor(const C3dObject& object);
// A 0x00RRGGBB word as an opaque kernel colour: the top byte of wire colours and pens is no
// alpha (it is 0), so reading it as one would make blended outlines vanish.
CRGBAColor OpaqueColor(uint32_t rgb);
// The three material colours black and the shininess 0, as every wire drawing starts.
void ResetWireMaterial(CContextBase& context);
