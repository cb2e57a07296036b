#pragma once
// A coloured cube placed before the view's eye, for the real-time view's tests and shots.
#include "docwindow/CDocWindow.h"
#include "docwindow/CWireframeView.h"
#include "objects/C3dCube.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/CElementTable.h"

// A world point `ahead` in front of the view's eye, along its view direction.
inline C3dVector PointAheadOfView(CDocWindow& w, double ahead) {
  C3dVector p;
  w.WireframeView()->CameraToWorld().TransformPoint(C3dVector(0.0, 0.0, ahead), p);
  return p;
}

inline C3dObject* AddColouredCube(CDocWindow& w, const C3dVector& at, double side, float r, float g,
                                  float b) {
  C3dObject* cube = C3dCube::Create();
  w.Model().Elements().Add(cube);
  C3dBaseMaterial* m = C3dBaseMaterial::Create();
  m->ColorChannel(0).value[0] = r;
  m->ColorChannel(0).value[1] = g;
  m->ColorChannel(0).value[2] = b;
  cube->SetMaterial(m);
  cube->SetSize(C3dVector(side, side, side));
  cube->SetWorldPosition(at);
  w.RebuildObjectLists(true);
  return cube;
}
