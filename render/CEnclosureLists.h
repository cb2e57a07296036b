#pragma once
// The two lists of enclosing objects that a tracing worker keeps in its render context: the
// objects that enclose the eye (gathered once per pass) and the objects that the current point of
// the ray tree lies in (copied from the first for every camera ray, changed at every crossing).
#include "render/CEnclosureList.h"

class C3dVector;
class CObjectTable;
class CRay;
class CTraceScratch;

class CEnclosureLists {
 public:
  // Fills the eye-enclosing list with the objects and lights whose inside holds the eye, and sets
  // every inside count of both tables in the worker's scratch to 0. Cameras and group members
  // are passed over. False when an entry cannot be added.
  bool CollectEnclosingObjects(CObjectTable& objects, CObjectTable& lights, const C3dVector& eye,
                               CTraceScratch* scratch);
  // A camera ray's medium: the inside list becomes the eye-enclosing list, ordered (when two or
  // more objects enclose the eye) from the outermost to the innermost by the ray's crossings
  // behind the eye; the innermost becomes the ray's medium and every enclosing object's inside
  // count 1. False when the list cannot be copied.
  bool PrepareCameraRay(CRay& ray);

  CEnclosureList eyeEnclosing;
  CEnclosureList inside;
};
