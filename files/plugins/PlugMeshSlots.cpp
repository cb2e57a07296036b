/*
 * Builds triangle meshes from a plug-in's float arrays and turns the listed ones into a finished
 * import. AddTriangle returns a face index, and the SetTriangle functions use it to refine that
 * face, sharing equal vertices, normals and texture points through index arrays. FinishMesh then
 * derives normals and bounds for one mesh, and FinishImport scales, selects, groups and places all
 * the listed meshes. Each mesh function checks the handle and object first and takes a
 * GeometryHold before it changes anything.
 */
#include "files/plugins/PlugMeshSlots.h"

#include <algorithm>
#include <cmath>

#include "files/plugins/CPluginServices.h"
#include "files/plugins/PlugHostState.h"
#include "math/CMath.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/CDocumentModel.h"

namespace plughost {

namespace {

// An absolute limit for each component, in the plug-in's own units. Floats near 1 lie about 1e-7
// apart, so there only equal values match; different floats can match only below roughly 0.001.
constexpr double kMatch = 1e-10;
// Change notice of a mesh whose geometry moved: aim the trackers, tell them.
constexpr int32_t kGeometryNotice = C3dObject::kNoticeAim | C3dObject::kNoticeTrackers;

// A missing point becomes the zero vector. This matters to AddTriangle, which does not test its
// points for null; the other callers do so first.
C3dVector ToVector(const float* p) { return p ? C3dVector(p[0], p[1], p[2]) : C3dVector(0.0); }

bool Near(const C3dVector& a, const C3dVector& b) {
  return std::fabs(a.x - b.x) < kMatch && std::fabs(a.y - b.y) < kMatch && std::fabs(a.z - b.z) < kMatch;
}

// The first point of the array within the match distance, or -1.
int32_t FindNear(const C3dVector* points, uint32_t count, const C3dVector& p) {
  // A plain scan from the start, so every corner set costs time in proportion to the points
  // already in the mesh.
  for (uint32_t i = 0; i < count; ++i)
    if (Near(points[i], p)) return int32_t(i);
  return -1;
}

int32_t FindNear(const CMeshTexCoord* uvs, uint32_t count, const float* uv) {
  for (uint32_t i = 0; i < count; ++i)
    if (std::fabs(double(uvs[i].u) - uv[0]) < kMatch && std::fabs(double(uvs[i].v) - uv[1]) < kMatch)
      return int32_t(i);
  return -1;
}

// The common checks of the face slots, up to the held block.
int32_t CheckFace(TnDocument* handle, TnObject* object, int32_t face, C3dTriMeshType2*& mesh) {
  CDocumentModel* document = nullptr;
  const int32_t r = CheckMesh(handle, object, document, mesh);
  if (r != TN_OK) return r;
  // Valid faces run from 0 to the count less one. The negative test must precede the cast, which
  // would turn -1 into 4294967295.
  if (face < 0 || uint32_t(face) >= mesh->FaceCount()) return TN_ERR_BAD_FACE;
  return TN_OK;
}

// The cross product of the two edges from corner 0, not brought to unit length, because its caller
// uses only the sign of a dot product. Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1). Corners on
// one line give zero, and then no normal is turned.
C3dVector FaceNormal(const C3dTriMeshType2& mesh, const CMeshFace& face) {
  const C3dVector* v = mesh.Vertices();
  const C3dVector& p0 = v[face.vertex[0]];
  const C3dVector a = v[face.vertex[1]] - p0;
  const C3dVector b = v[face.vertex[2]] - p0;
  return C3dVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Maps 0 to 255 onto 0 to 1 without clamping: 128 gives about 0.502 and 510 gives 2.
float Level(int32_t value) { return float(value) / 255.0f; }

// The colour is packed with red highest: 0xFF8000 becomes 1, about 0.502 and 0. The top byte is
// ignored.
void SetColour(float* rgb, int32_t value) {
  const uint32_t word = uint32_t(value);
  rgb[0] = float((word >> 16) & 255) / 255.0f;
  rgb[1] = float((word >> 8) & 255) / 255.0f;
  rgb[2] = float(word & 255) / 255.0f;
}

}  // namespace

int32_t SetMeshMaterial(TnDocument* handle, TnObject* object, int32_t property, int32_t value) {
  CDocumentModel* document = nullptr;
  C3dTriMeshType2* mesh = nullptr;
  int32_t r = CheckMesh(handle, object, document, mesh);
  if (r != TN_OK) return r;
  C3dTriMeshType2::GeometryHold hold(*mesh, false);
  if (!hold) return TN_ERR_NO_MEMORY;
  C3dBaseMaterial* m = mesh->Material();
  // A mesh without a material ignores the setting and still reports success.
  if (!m) return TN_OK;
  using M = C3dBaseMaterial;
  // Colours and values share one numbering in which the value channels start at kColorChannels,
  // hence the subtraction. The lambda returns a reference, so assigning to it writes into the
  // material.
  auto level = [m](int32_t param) -> float& { return m->ValueChannel(param - M::kColorChannels).value; };
  auto colour = [m](int32_t param) { return m->ColorChannel(param).value; };
  switch (property) {
    case TN_MAT_AMBIENT:
      level(M::kAmbient) = Level(value);
      break;
    case TN_MAT_AMBIENT_COLOR:
      SetColour(colour(M::kAmbientColor), value);
      break;
    case TN_MAT_DIFFUSE:
      level(M::kDiffuse) = Level(value);
      break;
    case TN_MAT_DIFFUSE_COLOR:
      SetColour(colour(M::kDiffuseColor), value);
      break;
    case TN_MAT_SPECULAR:
      level(M::kSpecular) = Level(value);
      break;
    case TN_MAT_SPECULAR_COLOR:
      SetColour(colour(M::kSpecularColor), value);
      break;
    case TN_MAT_TRANSPARENCY:
      level(M::kTrans) = Level(value);
      break;
    case TN_MAT_TRANSPARENCY_COLOR:
      SetColour(colour(M::kTransColor), value);
      break;
    case TN_MAT_REFRACTION:
      // The value arrives in hundredths: 150 sets 1.5.
      m->SetRefract(float(value) * 0.01f);
      break;
    case TN_MAT_SPEC_EXP_1:
    case TN_MAT_SPEC_EXP_2:
    case TN_MAT_SPEC_EXP_3:
      // The three properties must stay consecutive, because their distance from the first selects
      // component 0, 1 or 2.
      colour(M::kSpecExpColor)[property - TN_MAT_SPEC_EXP_1] = Level(value);
      break;
    case TN_MAT_REFLECTION:
      level(M::kReflect) = Level(value);
      break;
    case TN_MAT_DEFAULTS:
      m->SetDefaults();
      break;
    // An unknown property changes nothing and is not an error.
    default:
      break;
  }
  return TN_OK;
}

int32_t AddTriangle(TnDocument* handle, TnObject* object, int32_t* outFace, const float first[3],
                    const float second[3], const float third[3]) {
  CDocumentModel* document = nullptr;
  C3dTriMeshType2* mesh = nullptr;
  int32_t r = CheckMesh(handle, object, document, mesh);
  if (r != TN_OK) return r;
  C3dTriMeshType2::GeometryHold hold(*mesh);
  if (!hold) return TN_ERR_NO_MEMORY;
  if (mesh->AddTriangle(ToVector(first), ToVector(second), ToVector(third)) != TN_OK) return TN_ERR_NO_MEMORY;
  // The new face is taken to be the last one: with 12 faces the index is 11.
  if (outFace) *outFace = int32_t(mesh->FaceCount()) - 1;
  return TN_OK;
}

// A null point leaves that corner as it was, so a plug-in can move one corner alone.
int32_t SetTriangleVertices(TnDocument* handle, TnObject* object, int32_t face, const float first[3],
                            const float second[3], const float third[3]) {
  C3dTriMeshType2* mesh = nullptr;
  int32_t r = CheckFace(handle, object, face, mesh);
  if (r != TN_OK) return r;
  C3dTriMeshType2::GeometryHold hold(*mesh);
  if (!hold) return TN_ERR_NO_MEMORY;
  const float* points[3] = {first, second, third};
  int32_t index[3] = {-1, -1, -1};
  // Existing vertices first, for every point; only then are the unmatched ones appended.
  for (int k = 0; k < 3; ++k)
    if (points[k]) index[k] = FindNear(mesh->Vertices(), mesh->VertexCount(), ToVector(points[k]));
  // The search is over by now, so two equal new points in one call each get a vertex of their own;
  // a later call will find the first of them.
  for (int k = 0; k < 3; ++k) {
    if (!points[k] || index[k] >= 0) continue;
    const C3dVector p = ToVector(points[k]);
    if (!mesh->AddVertex(&p)) return TN_ERR_NO_MEMORY;
    index[k] = int32_t(mesh->VertexCount()) - 1;
  }
  // The face is changed only after every append has succeeded, so running out of memory leaves its
  // old corners in place.
  CMeshFace& f = mesh->Faces()[face];
  for (int k = 0; k < 3; ++k)
    if (points[k]) f.vertex[k] = index[k];
  return TN_OK;
}

// Each given normal is brought to unit length, turned to the face's side and then matched or
// appended. A null one leaves its corner alone.
int32_t SetTriangleNormals(TnDocument* handle, TnObject* object, int32_t face, const float first[3],
                           const float second[3], const float third[3]) {
  C3dTriMeshType2* mesh = nullptr;
  int32_t r = CheckFace(handle, object, face, mesh);
  if (r != TN_OK) return r;
  C3dTriMeshType2::GeometryHold hold(*mesh);
  if (!hold) return TN_ERR_NO_MEMORY;
  const float* given[3] = {first, second, third};
  C3dVector normals[3];
  int32_t index[3] = {-1, -1, -1};
  // This uses the face's present corners, so the vertices must be set before the normals for the
  // side test to mean anything.
  const C3dVector faceNormal = FaceNormal(*mesh, mesh->Faces()[face]);
  for (int k = 0; k < 3; ++k) {
    if (!given[k]) continue;
    C3dVector n = ToVector(given[k]);
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // A zero normal stays zero instead of being divided by its length. With a face normal of
    // (0,0,1), a given (0,0,-2) becomes (0,0,-1) here and is then turned to (0,0,1).
    if (length > 0.0) n = n / length;
    // A normal must point to the face's own side.
    if (n.x * faceNormal.x + n.y * faceNormal.y + n.z * faceNormal.z < 0.0) n = -n;
    normals[k] = n;
    index[k] = FindNear(mesh->Normals(), mesh->NormalCount(), n);
  }
  for (int k = 0; k < 3; ++k) {
    if (!given[k] || index[k] >= 0) continue;
    if (!mesh->AddNormal(&normals[k])) return TN_ERR_NO_MEMORY;
    index[k] = int32_t(mesh->NormalCount()) - 1;
  }
  CMeshFace& f = mesh->Faces()[face];
  for (int k = 0; k < 3; ++k) {
    if (!given[k]) continue;
    f.normal[k] = index[k];
    // Only the given corners lose their flat mark, while the smooth flag below is set for the face
    // as a whole.
    f.cornerFlags[k] &= ~kMeshCornerFlat;
  }
  f.flags |= kMeshFaceSmooth;
  return TN_OK;
}

int32_t SetTriangleUV(TnDocument* handle, TnObject* object, int32_t face, const float first[2],
                      const float second[2], const float third[2]) {
  C3dTriMeshType2* mesh = nullptr;
  int32_t r = CheckFace(handle, object, face, mesh);
  if (r != TN_OK) return r;
  C3dTriMeshType2::GeometryHold hold(*mesh);
  if (!hold) return TN_ERR_NO_MEMORY;
  const float* given[3] = {first, second, third};
  int32_t index[3] = {-1, -1, -1};
  // Texture points are matched as given, with no change of scale or range, in the same two passes
  // as vertices.
  for (int k = 0; k < 3; ++k)
    if (given[k]) index[k] = FindNear(mesh->TexCoords(), mesh->TexCoordCount(), given[k]);
  for (int k = 0; k < 3; ++k) {
    if (!given[k] || index[k] >= 0) continue;
    if (!mesh->AddTexCoord(given[k])) return TN_ERR_NO_MEMORY;
    index[k] = int32_t(mesh->TexCoordCount()) - 1;
  }
  CMeshFace& f = mesh->Faces()[face];
  for (int k = 0; k < 3; ++k) {
    if (!given[k]) continue;
    f.texCoord[k] = index[k];
    // The corner now has a valid texture index, so the mark that says it has none must go.
    f.cornerFlags[k] &= ~kMeshCornerNoTexture;
  }
  f.flags |= kMeshFaceTextured;
  return TN_OK;
}

// To be called once all faces of the mesh are set, since the normals and bounds are computed from
// the vertices as they stand now.
int32_t FinishMesh(TnDocument* handle, TnObject* object) {
  CDocumentModel* document = nullptr;
  C3dTriMeshType2* mesh = nullptr;
  int32_t r = CheckMesh(handle, object, document, mesh);
  if (r != TN_OK) return r;
  {
    C3dTriMeshType2::GeometryHold hold(*mesh);
    if (!hold) return TN_ERR_NO_MEMORY;
    r = mesh->ComputeFaceNormals();
    if (r != TN_OK) return r;
    mesh->ComputeBounds();
    mesh->ClearExtraVector();
    mesh->SetNamingKind(0);
    CPluginServices* services = Shared().services;
    mesh->SetWireColor(services ? services->FamilyColor(0) : 0);
  }
  // The block above has ended, so the hold is released before the arrays are compacted. The change
  // notice comes last, when trackers can see the finished mesh.
  r = mesh->Compact();
  if (r != TN_OK) return r;
  mesh->TransformChanged(C3dObject::TakeChangeSerial(), kGeometryNotice);
  return TN_OK;
}

namespace {

// Keys what the import moved when auto-key is on.
int32_t KeyPlacement(C3dObject& object, const CTimeContext& clock) {
  if (!clock.autoKey) return TN_OK;
  // The three bits are added to whatever is already pending, so earlier pending changes are keyed
  // as well.
  object.SetPendingTransform(object.PendingTransform() | 0x4 | 0x8 | 0x10);
  bool changed = false;
  return object.KeyPendingTransform(clock.documentTime, changed, false);
}

// The listed meshes that are still triangle meshes of the document, in list order.
int32_t ListedMeshes(CDocumentModel& document, C3dTriMeshType2** out) {
  // The output needs room for the whole import list, 500 entries. Membership is tested before
  // GetKind is called, so a listed object that has left the document is not followed.
  State& s = Shared();
  int32_t n = 0;
  for (int32_t i = 0; i < s.importCount; ++i) {
    C3dObject* object = s.importList[i];
    if (document.Objects().IndexOf(object) >= 0 && object->GetKind() == C3dTriMeshType2::kKind)
      out[n++] = static_cast<C3dTriMeshType2*>(object);
  }
  return n;
}

}  // namespace

// Scales all meshes by one factor, centres each on its own origin, then groups and places them.
// The import list is not emptied here; it must be cleared before the next import, or these meshes
// would be processed again.
int32_t FinishImport(TnDocument* handle) {
  CDocumentModel* document = Document(handle);
  if (!document) return TN_ERR_BAD_DOCUMENT;
  State& s = Shared();
  if (s.importCount == 0) return TN_OK;
  C3dTriMeshType2* meshes[500];
  const int32_t count = ListedMeshes(*document, meshes);
  CPluginServices* services = s.services;
  // The old selection must go first, because GroupSelection works on what is selected and should
  // find only the imported meshes.
  if (services) services->DeselectAll();
  // The box starts inside out, so the first Union takes over that mesh's bounds. If no mesh is
  // left, the extents stay negative and the scale is 1.
  C3dBox all{C3dVector(LREAL_INF), C3dVector(LREAL_MINF)};
  for (int32_t i = 0; i < count; ++i) {
    all.Union(meshes[i]->GetLocalBounds());
    meshes[i]->SetFlags(C3dObject::kSelected, false);
    if (services) services->AddToSelection(meshes[i]);
  }
  // The longest side of the common box decides the scale: sides of 10, 2 and 5 give 4 / 10 = 0.4,
  // so the longest becomes 4 and the proportions are kept.
  const double e = std::max({all.max.x - all.min.x, all.max.y - all.min.y, all.max.z - all.min.z});
  // A flat or empty import keeps its size.
  const double scale = e > 0.0 && std::isfinite(e) ? 4.0 / e : 1.0;
  for (int32_t i = 0; i < count; ++i) {
    C3dTriMeshType2& mesh = *meshes[i];
    {
      C3dTriMeshType2::GeometryHold hold(mesh);
      if (!hold) return TN_ERR_NO_MEMORY;
      const C3dBox& box = mesh.GetLocalBounds();
      // The centre of the box after scaling. With a side from 2 to 6 and a scale of 0.5 it is 2,
      // and the ends move to 1 - 2 = -1 and 3 - 2 = 1.
      const C3dVector centre = (box.min + box.max) * (0.5 * scale);
      C3dVector* v = mesh.Vertices();
      for (uint32_t k = 0; k < mesh.VertexCount(); ++k) v[k] = v[k] * scale - centre;
      const int32_t r = mesh.ComputeFaceNormals();
      if (r != TN_OK) return r;
      mesh.ComputeBounds();
      mesh.ClearExtraVector();
      // Gives back as position what was taken from the vertices, so the meshes keep their places
      // relative to each other.
      mesh.SetWorldPosition(centre);
      // Ray data are built once: only now is the geometry final. Without them the renderer
      // would never see an imported mesh until its document was saved and opened again.
      const int32_t prepared = mesh.PrepareRayData();
      if (prepared != TN_OK) return prepared;
    }
    mesh.TransformChanged(C3dObject::TakeChangeSerial(), kGeometryNotice);
  }
  C3dObject* group = nullptr;
  // Without services the group stays null and the meshes are placed one by one below.
  if (services && services->GroupSelection(group) != TN_OK) return TN_ERR_NO_MEMORY;
  const C3dVector place(0.0, 3.0, 0.0);
  CTimeContext& clock = document->Clock();
  if (group) {
    // Moving the group leaves the positions set on its meshes alone. Without a group, each mesh
    // gets this point in place of its own centre.
    group->SetWorldPosition(place);
    const int32_t r = KeyPlacement(*group, clock);
    if (r != TN_OK) return r;
  } else {
    for (int32_t i = 0; i < count; ++i) {
      meshes[i]->SetWorldPosition(place);
      const int32_t r = KeyPlacement(*meshes[i], clock);
      if (r != TN_OK) return r;
    }
  }
  // Runs whether or not auto-key was on.
  clock.ExtendDuration();
  if (services) services->AddedKey();
  return TN_OK;
}

}  // namespace plughost
