#pragma once
// Real roots of polynomials for the ray tests and curve inversions.

// Real roots of a x^2 + b x + c: none when a lies strictly between -1e-10 and 1e-10 or when
// b^2 is not greater than 4ac; otherwise 2, written to roots in ascending order.
int SolveQuadratic(double a, double b, double c, double roots[2]);

// Real roots of c[0] + c[1] x + c[2] x^2 + c[3] x^3 (lowest power first), written to roots in no
// particular order; returns their count, 1 to 3 (a double root is reported once). c[3] must not be
// zero: it is divided by.
int SolveCubic(const double c[4], double roots[3]);

// Real roots of c[0] + c[1] x + c[2] x^2 + c[3] x^3 + c[4] x^4 (lowest power first) through a
// resolvent cubic; returns their count, 0 to 4. The roots come in the order of the two quadratic
// factors, each factor's larger root first, not sorted; each is refined by Newton steps on the
// quartic itself, which keeps thin tori and grazing rays from losing precision. c[4] must not be
// zero. With no root the array may still have been written.
int SolveQuartic(const double c[5], double roots[4]);
