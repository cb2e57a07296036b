#pragma once
// A kernel placement: rotation angles and a position. Its matrix turns about x, then y, then z
// (row vectors: Rx * Ry * Rz) and then moves to the position, the inverse of
// CMatrix::GetInfo's decomposition.
#include "ostrum/CMatrix.h"
#include "ostrum/CPosition.h"
#include "ostrum/CVector.h"

class CTransform {
 public:
  void SetPosition(const CPosition& p) { position_ = p; }
  const CPosition& Position() const { return position_; }
  void SetEuler(const CVector& radians) { euler_ = radians; }
  const CVector& Euler() const { return euler_; }

  CMatrix Matrix() const;         // local to world
  CMatrix InverseMatrix() const;  // world to local

 private:
  CPosition position_{0, 0, 0};
  CVector euler_{0, 0, 0};
};
