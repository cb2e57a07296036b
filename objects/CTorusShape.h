#pragma once
// What torus undo needs of a torus: its two radii and its object-space box. The torus object
// implements it.
#include "math/C3dBox.h"

class CTorusShape {
 public:
  virtual bool IsValidTorus() const = 0;
  virtual double MajorRadius() const = 0;
  virtual double MinorRadius() const = 0;
  virtual void SetRadii(double major, double minor) = 0;
  virtual void SetLocalBox(const C3dBox& box) = 0;

 protected:
  ~CTorusShape() = default;
};
