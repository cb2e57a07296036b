#pragma once
// Real roots of polynomials for the ray tests and curve inversions.

// Real roots of c[0] + c[1] x + c[2] x^2 + c[3] x^3 (lowest power first), written to roots in no
// particular order; returns their count, 1 to 3 (a double root is reported once). c[3] must not be
// zero: it is divided by.
int SolveCubic(const double c[4], double roots[3]);
