#pragma once
// The geometry of the ring torus of object space: the centre circle of radius R lies in the plane
// y = 0 about the y axis, the surface is every point at distance r from it. The torus object
// answers the ray protocol through these.
#include "math/C3dBox.h"
#include "scene/CLocalHit.h"

struct TorusRadii {
  double major;  // R
  double minor;  // r
};

// The box (-(R + r), -r, -(R + r)) to (R + r, r, R + r).
C3dBox TorusBox(const TorusRadii& radii);

// The crossings of the line o + t·d with the torus whose box is given, as distances t of d, in
// the solver's order (not sorted); 0 to 4. Lines parallel to an axis outside the box and lines
// that pass the bounding cylinder of radius 1.1·(R + r) wholly above or below the ring are
// rejected first; the quartic is then solved from where the line meets the cylinder or the cap
// plane it enters by, which keeps its coefficients small for a far origin.
int TorusRoots(const C3dVector& o, const C3dVector& d, const TorusRadii& radii, const C3dBox& box,
               double t[4]);

// The crossing at t: point, normal (unit length when asked, else the gradient's half) and, when
// asked, u, v and their directions.
void FinishTorusHit(const C3dVector& o, const C3dVector& d, double t, const TorusRadii& radii,
                    bool unitNormal, bool surface, CLocalHit& hit);

// Strictly inside the tube: (ρ - R)^2 + y^2 < r^2 with ρ the distance from the y axis.
bool InsideTorus(const C3dVector& p, const TorusRadii& radii);
