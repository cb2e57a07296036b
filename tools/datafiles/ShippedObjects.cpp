/*
 * Builds the shipped object presets in code: stones from a seeded random mesh, crystals from
 * hand-laid triangles, and plants and buildings from sized and placed primitives. Each maker holds
 * its pieces as Owned pointers, which delete a whole object tree when dropped, and either releases
 * a single piece to the caller or passes several to Group, which binds them under one parent.
 * Failure travels as null: a piece that cannot be made or cannot get its material comes back
 * empty, and the maker then returns null with its other pieces deleted. The category table at the
 * end holds pointers to the makers, so reading it builds no object.
 */
#include "tools/datafiles/ShippedObjects.h"

#include <cmath>
#include <memory>
#include <string>

#include "math/CMath.h"
#include "objects/C3dCone.h"
#include "objects/C3dCube.h"
#include "objects/C3dCylinder.h"
#include "objects/C3dGroupType.h"
#include "objects/C3dPyramid.h"
#include "objects/C3dSphere.h"
#include "objects/GroupOperations.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "quorl/QuorlResults.h"
#include "materials/C3dBaseMaterial.h"
#include "tools/datafiles/ShippedMaterials.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Materials that only the shipped objects wear.
const MaterialRecipe kLeaves{.name = "Leaves",
                             .description = "",
                             .colour = 0x3E6A22,
                             .specular = 0.1f,
                             .bump = 0.3f,
                             .colourTexture = "Moss",
                             .bumpTexture = "Moss",
                             .textureScale = 0.8};
const MaterialRecipe kNeedles{.name = "Needles",
                              .description = "",
                              .colour = 0x24441E,
                              .specular = 0.1f,
                              .bump = 0.3f,
                              .colourTexture = "Moss",
                              .bumpTexture = "Moss",
                              .textureScale = 1.2};
const MaterialRecipe kShrub{.name = "Shrub",
                            .description = "",
                            .colour = 0x4A6E2A,
                            .bump = 0.3f,
                            .colourTexture = "Grass",
                            .bumpTexture = "Grass",
                            .textureScale = 0.8};
const MaterialRecipe kBark{.name = "Bark",
                           .description = "",
                           .colour = 0x4A3626,
                           .bump = 0.3f,
                           .colourTexture = "Bark",
                           .bumpTexture = "Bark",
                           .textureScale = 0.6};
// With no colour texture the diffuse colour stays the plain one given here; only the bump comes
// from a texture.
const MaterialRecipe kPlaster{.name = "Plaster",
                              .description = "",
                              .colour = 0xE8E0D0,
                              .bump = 0.04f,
                              .bumpTexture = "Sand",
                              .textureScale = 0.4};
const MaterialRecipe kRoofTiles{.name = "Roof Tiles",
                                .description = "",
                                .colour = 0xA03C22,
                                .specular = 0.2f,
                                .bump = 0.1f,
                                .bumpTexture = "Sandstone",
                                .textureScale = 0.6};
const MaterialRecipe kDarkWood{.name = "Door",
                               .description = "",
                               .colour = 0x5A3A22,
                               .specular = 0.3f,
                               .colourTexture = "Walnut",
                               .textureScale = 0.5};
const MaterialRecipe kTowerStone{.name = "Tower Stone",
                                 .description = "",
                                 .colour = 0x9C968C,
                                 .bump = 0.15f,
                                 .colourTexture = "Rock",
                                 .bumpTexture = "Rock",
                                 .textureScale = 0.4};
const MaterialRecipe kSlateRoof{.name = "Slate Roof",
                                .description = "",
                                .colour = 0x3E4652,
                                .specular = 0.3f,
                                .bump = 0.1f,
                                .colourTexture = "Slate",
                                .bumpTexture = "Slate",
                                .textureScale = 0.5};
// The one recipe here that lets light through, which is why CrystalMesh closes its shape with a
// base: refraction needs an inside and an outside.
const MaterialRecipe kAmethyst{.name = "Amethyst",
                               .description = "",
                               .colour = 0x8A4CC0,
                               .diffuse = 0.7f,
                               .ambient = 0.2f,
                               .specular = 1.0f,
                               .shininess = 0.55f,
                               .reflect = 0.15f,
                               .transparency = 0.3f,
                               .filter = 0xC090F0,
                               .refraction = 1.54f};
const MaterialRecipe kWindow{.name = "Window",
                             .description = "",
                             .colour = 0x283848,
                             .diffuse = 0.4f,
                             .specular = 1.0f,
                             .shininess = 0.6f,
                             .reflect = 0.4f};
const MaterialRecipe kCactusSkin{.name = "Cactus",
                                 .description = "",
                                 .colour = 0x4C7C3A,
                                 .specular = 0.25f,
                                 .shininess = 0.85f,
                                 .bump = 0.2f,
                                 .bumpTexture = "Oak",
                                 .textureScale = 0.5};

// Finds a shipped material by exact name, the first match winning across the categories. An
// unknown name gives null, which Wear turns into a failure, so renaming a material preset that a
// stone uses makes that stone's maker return null.
const MaterialRecipe* StoneRecipe(const char* name) {
  for (const MaterialCategory& category : ShippedMaterialCategories())
    for (const MaterialRecipe& recipe : category.presets)
      if (std::string(recipe.name) == name) return &recipe;
  return nullptr;
}

// Gives the object a new material of the recipe; false when it cannot be made.
bool Wear(C3dObject& object, const MaterialRecipe* recipe) {
  C3dBaseMaterial* material = recipe ? MakeMaterial(*recipe) : nullptr;
  // Covers both a missing recipe and a material that could not be made; the object keeps whatever
  // material it had.
  if (!material) return false;
  // The object takes its use before the caller's is dropped. The other way round, the material
  // could run out of uses while it is still being handed over.
  object.SetMaterial(material);
  material->DropUse();  // the object's use remains
  return true;
}

// Deletes an object and, after it, the members and children it held.
void DeleteTree(C3dObject* object) {
  if (!object) return;
  // The children are noted down first, because the object's child list cannot be read once the
  // object is deleted. The recursion then frees groups inside groups to any depth.
  std::vector<C3dObject*> children;
  for (uint32_t i = 0; i < object->ChildCount(); ++i) children.push_back(object->Child(i));
  delete object;
  for (C3dObject* child : children) DeleteTree(child);
}

// Lets an Owned that holds a finished group free its members as well, so an early return needs no
// cleanup of its own.
struct TreeDeleter {
  void operator()(C3dObject* object) const { DeleteTree(object); }
};
using Owned = std::unique_ptr<C3dObject, TreeDeleter>;

// A primitive of the given size (its box's extent), turned (radians about x, y, z) and centred at
// the position, wearing a material of the recipe.
Owned Part(C3dObject* (*create)(), const char* name, const C3dVector& size, const C3dVector& centre,
           const MaterialRecipe& recipe, const C3dVector& angles = C3dVector(0.0, 0.0, 0.0)) {
  Owned part(create());
  // On any of these failures the half-made primitive is deleted as the Owned goes out of scope.
  // The caller gets an empty pointer, which Group checks for.
  if (!part || !part->IsValid() || !Wear(*part, &recipe)) return nullptr;
  // The size applies along the part's own axes, before the turn. The cactus's left elbow has size
  // (0.4, 0.5, 0.4) and a quarter turn about z, so its length of 0.5 ends up lying along x.
  part->SetSize(size);
  part->SetWorldRotation(angles);
  part->SetWorldPosition(centre);
  part->SetName(name);
  return part;
}

// The parts become the members of a new group centred on them.
C3dObject* Group(const char* name, std::vector<Owned> parts) {
  // A single missing part fails the whole group, before anything is attached; the parts that were
  // made are deleted with the vector.
  for (const Owned& part : parts)
    if (!part) return nullptr;
  Owned made(C3dGroupType::Create());
  auto* group = static_cast<C3dGroupType*>(made.get());
  if (!group || !group->IsValid()) return nullptr;
  // Starts from the first part's bounds rather than from an empty box, so the list must hold at
  // least one part.
  C3dBox box(parts.front()->GetWorldBounds());
  for (const Owned& part : parts) box.Union(part->GetWorldBounds());
  // The centre of the joint box, not the origin, becomes the group's position. For the bush the
  // parts span -1.35 to 1.3 in x and 0 to 1.2 in y, which puts the group at about x = -0.025, y =
  // 0.6.
  group->SetWorldPosition((box.min + box.max) * 0.5);
  // The new position is announced while the group is still empty, so the move comes before any
  // part is tied to it.
  group->TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
  group->SetMembersResolved(false);
  // Stays on for the whole attaching loop and has to be switched off on both ways out, the failing
  // one included.
  group->SetResolving(true);
  for (Owned& part : parts) {
    // If this fails midway, the parts attached so far are deleted through the group and the rest,
    // this one included, through the vector, so each is deleted once.
    if (AttachGroupMember(*group, *part) != kResultOK) {
      group->SetResolving(false);
      return nullptr;
    }
    part.release();  // the group holds it now; deleting the group deletes it
  }
  group->SetResolving(false);
  // The bounds are invalidated once all parts are in, and only then are the members marked as
  // resolved again.
  group->InvalidateBounds();
  group->SetMembersResolved(true);
  group->SetName(name);
  return made.release();
}

// A random stone of the seed, as wide as asked, resting on the ground at (x, z).
Owned Stone(uint32_t seed, const char* name, double width, double heightFactor, double x, double z,
            const char* material) {
  // Reseeds the shared random generator so that a given seed yields the same stone on each run,
  // whatever was drawn before. The generator is not restored, so later draws elsewhere continue
  // from this stone's state.
  CMath::gs() = CRndSeed{seed, 0, 0};
  Owned made(C3dTriMeshType2::Create());
  auto* mesh = static_cast<C3dTriMeshType2*>(made.get());
  if (!mesh || !mesh->IsValid() || mesh->MakeStone() != kResultOK || !Wear(*mesh, StoneRecipe(material)))
    return nullptr;
  mesh->Compact();
  // The bounds are those of the mesh as generated, before it is scaled; the factor below and the
  // ground height both derive from them.
  const C3dBox& box = mesh->GetLocalBounds();
  const C3dVector extent = box.max - box.min;
  // The wider horizontal side is brought to the asked width and the other sides follow in
  // proportion, height also taking its own factor. An extent of (2, 1, 1.6) with width 2.6 gives k
  // = 1.3 and, at factor 1, a size of (2.6, 1.3, 2.08).
  const double k = width / std::max(extent.x, extent.z);
  const C3dVector size(extent.x * k, extent.y * k * heightFactor, extent.z * k);
  // If that mesh reached down to y = -0.4, the lowest point of the scaled stone would lie 0.4 *
  // 1.3 / 1 = 0.52 below its origin, so it is raised by 0.52.
  mesh->SetSize(size);
  // The pivot is the mesh's own origin: its lowest point rests on the ground.
  mesh->SetWorldPosition(C3dVector(x, -box.min.y * size.y / extent.y, z));
  mesh->SetRenderFlags(C3dObject::kRenderStone, true);
  mesh->SetName(name);
  return made;
}

// The release passes ownership to the caller; an empty Owned releases null, so a failed stone
// needs no separate check.
C3dObject* Boulder() { return Stone(7, "Boulder", 2.6, 1.0, 0.0, 0.0, "Granite").release(); }

// The factor 0.55 squashes the height alone, leaving the width at 3.0.
C3dObject* FlatRock() { return Stone(23, "Flat Rock", 3.0, 0.55, 0.0, 0.0, "Weathered Rock").release(); }

// A height factor of 3 stretches the stone upwards to three times its natural proportion, while
// 1.1 still bounds its horizontal sides.
C3dObject* StandingStone() {
  Owned stone = Stone(41, "Standing Stone", 1.1, 3.0, 0.0, 0.0, "Slate");
  return stone.release();
}

// The stones lie side by side rather than stacked, since Stone rests each one on the ground. The
// spacing is tighter than the widths: the first two stand 1.3 apart in x, against half widths of
// 0.8 and 0.6.
C3dObject* RockPile() {
  std::vector<Owned> stones;
  stones.push_back(Stone(3, "Stone 1", 1.6, 0.9, -0.5, 0.3, "Weathered Rock"));
  stones.push_back(Stone(5, "Stone 2", 1.2, 1.0, 0.8, 0.1, "Granite"));
  stones.push_back(Stone(11, "Stone 3", 0.9, 0.8, 0.1, -0.8, "Sandstone"));
  stones.push_back(Stone(13, "Stone 4", 0.7, 1.0, -1.2, -0.6, "Weathered Rock"));
  stones.push_back(Stone(17, "Stone 5", 0.6, 0.9, 1.0, -0.9, "Granite"));
  return Group("Rock Pile", std::move(stones));
}

// A six-sided crystal: a prism with a pointed top, flat-shaded triangles.
Owned CrystalMesh(const char* name, double radius, double height, double tip, const C3dVector& at,
                  const C3dVector& angles) {
  Owned made(C3dTriMeshType2::Create());
  auto* mesh = static_cast<C3dTriMeshType2*>(made.get());
  if (!mesh || !mesh->IsValid() || !Wear(*mesh, &kAmethyst)) return nullptr;
  const C3dVector top(0.0, height + tip, 0.0);
  // Each turn adds one sixth of the crystal: two triangles for the side, one for the tip and one
  // for the base, 24 in all. With radius 0.35 the first sixth runs from (0.35, 0, 0) to about
  // (0.175, 0, 0.303).
  for (int i = 0; i < 6; ++i) {
    const double a = i * kPi / 3.0, b = (i + 1) * kPi / 3.0;
    const C3dVector p0(radius * std::cos(a), 0.0, radius * std::sin(a));
    const C3dVector p1(radius * std::cos(b), 0.0, radius * std::sin(b));
    const C3dVector q0(p0.x, height, p0.z), q1(p1.x, height, p1.z);
    // AddTriangle returns non-zero on failure. All four triangles run the same way round when seen
    // from outside, so their normals agree; keep the corner order when changing one.
    if (mesh->AddTriangle(p0, p1, q1) || mesh->AddTriangle(p0, q1, q0) || mesh->AddTriangle(q0, q1, top) ||
        mesh->AddTriangle(C3dVector(0.0, 0.0, 0.0), p1, p0))
      return nullptr;
  }
  // Bounds, face normals and ray data are worked out from the triangles, so they come after the
  // last one is added.
  mesh->ComputeBounds();
  if (mesh->ComputeFaceNormals() || mesh->PrepareRayData()) return nullptr;
  mesh->SetRenderFlags(C3dTriMeshType2::kRenderSolid, true);
  mesh->SetWorldRotation(angles);
  mesh->SetWorldPosition(at);
  mesh->SetName(name);
  return made;
}

C3dObject* CrystalCluster() {
  // Each crystal's origin is the middle of its base; the leaning ones are raised by the drop of
  // their lower edge, so that they rest on the ground.
  std::vector<Owned> crystals;
  crystals.push_back(CrystalMesh("Crystal 1", 0.35, 1.8, 0.5, C3dVector(0.0, 0.0, 0.0), C3dVector(0, 0, 0)));
  // The lift matches the lean about z: 0.25 * sin(0.5) is about 0.12.
  crystals.push_back(
      CrystalMesh("Crystal 2", 0.25, 1.1, 0.4, C3dVector(0.35, 0.12, 0.15), C3dVector(0.2, 0, -0.5)));
  crystals.push_back(
      CrystalMesh("Crystal 3", 0.22, 0.9, 0.35, C3dVector(-0.32, 0.12, -0.05), C3dVector(-0.2, 0, 0.55)));
  // This one leans mainly about x, and 0.18 * sin(0.6) is about 0.10, rounded up to 0.11.
  crystals.push_back(
      CrystalMesh("Crystal 4", 0.18, 0.7, 0.3, C3dVector(0.05, 0.11, -0.35), C3dVector(-0.6, 0, 0.1)));
  return Group("Crystal Cluster", std::move(crystals));
}

// The trunk reaches from 0 to 1.8 and the crown from 1.4 to 3.2, so the trunk's flat top is hidden
// inside the leaves.
C3dObject* BroadleafTree() {
  std::vector<Owned> parts;
  parts.push_back(
      Part(&C3dCylinder::Create, "Trunk", C3dVector(0.35, 1.8, 0.35), C3dVector(0, 0.9, 0), kBark));
  parts.push_back(Part(&C3dSphere::Create, "Crown", C3dVector(2.2, 1.8, 2.2), C3dVector(0, 2.3, 0), kLeaves));
  parts.push_back(
      Part(&C3dSphere::Create, "Crown Left", C3dVector(1.3, 1.1, 1.3), C3dVector(-0.8, 1.9, 0.3), kLeaves));
  parts.push_back(
      Part(&C3dSphere::Create, "Crown Right", C3dVector(1.2, 1.0, 1.2), C3dVector(0.8, 2.0, -0.3), kLeaves));
  return Group("Broadleaf Tree", std::move(parts));
}

// Each cone starts below the tip of the one beneath it: the boughs span 0.6 to 2.0, 1.4 to 2.6 and
// 2.15 to 3.15. The trunk ends at 0.8, inside the lowest cone.
C3dObject* PineTree() {
  std::vector<Owned> parts;
  parts.push_back(
      Part(&C3dCylinder::Create, "Trunk", C3dVector(0.25, 0.8, 0.25), C3dVector(0, 0.4, 0), kBark));
  parts.push_back(
      Part(&C3dCone::Create, "Lower Boughs", C3dVector(1.9, 1.4, 1.9), C3dVector(0, 1.3, 0), kNeedles));
  parts.push_back(
      Part(&C3dCone::Create, "Middle Boughs", C3dVector(1.5, 1.2, 1.5), C3dVector(0, 2.0, 0), kNeedles));
  parts.push_back(
      Part(&C3dCone::Create, "Top Boughs", C3dVector(1.0, 1.0, 1.0), C3dVector(0, 2.65, 0), kNeedles));
  return Group("Pine Tree", std::move(parts));
}

// Each sphere's centre height is half its own height, so all three touch the ground; keep the two
// in step when resizing one.
C3dObject* Bush() {
  std::vector<Owned> parts;
  parts.push_back(Part(&C3dSphere::Create, "Middle", C3dVector(1.6, 1.2, 1.6), C3dVector(0, 0.6, 0), kShrub));
  parts.push_back(
      Part(&C3dSphere::Create, "Left", C3dVector(1.1, 0.9, 1.1), C3dVector(-0.8, 0.45, 0.3), kShrub));
  parts.push_back(
      Part(&C3dSphere::Create, "Right", C3dVector(1.0, 0.8, 1.0), C3dVector(0.8, 0.4, -0.2), kShrub));
  return Group("Bush", std::move(parts));
}

// Spheres as wide as the cylinders, centred on their top ends, round off the stem and the arms.
C3dObject* Cactus() {
  std::vector<Owned> parts;
  parts.push_back(
      Part(&C3dCylinder::Create, "Stem", C3dVector(0.6, 2.4, 0.6), C3dVector(0, 1.2, 0), kCactusSkin));
  parts.push_back(
      Part(&C3dSphere::Create, "Stem Top", C3dVector(0.6, 0.6, 0.6), C3dVector(0, 2.4, 0), kCactusSkin));
  parts.push_back(
      Part(&C3dCylinder::Create, "Left Arm", C3dVector(0.4, 1.0, 0.4), C3dVector(-0.7, 1.6, 0), kCactusSkin));
  parts.push_back(Part(&C3dSphere::Create, "Left Arm Top", C3dVector(0.4, 0.4, 0.4), C3dVector(-0.7, 2.1, 0),
                       kCactusSkin));
  // Turned to lie along x, it spans -0.7 to -0.2: from the arm's axis to 0.1 inside the stem,
  // whose radius is 0.3.
  parts.push_back(Part(&C3dCylinder::Create, "Left Elbow", C3dVector(0.4, 0.5, 0.4), C3dVector(-0.45, 1.2, 0),
                       kCactusSkin, C3dVector(0, 0, kPi / 2)));
  parts.push_back(Part(&C3dCylinder::Create, "Right Arm", C3dVector(0.35, 0.7, 0.35), C3dVector(0.65, 1.3, 0),
                       kCactusSkin));
  parts.push_back(Part(&C3dSphere::Create, "Right Arm Top", C3dVector(0.35, 0.35, 0.35),
                       C3dVector(0.65, 1.65, 0), kCactusSkin));
  // Likewise spans 0.25 to 0.65, from just inside the stem to the right arm's axis.
  parts.push_back(Part(&C3dCylinder::Create, "Right Elbow", C3dVector(0.35, 0.4, 0.35),
                       C3dVector(0.45, 1.0, 0), kCactusSkin, C3dVector(0, 0, kPi / 2)));
  return Group("Cactus", std::move(parts));
}

// The roof sits on the walls at 1.4 and overhangs them by 0.2 on each side.
C3dObject* Cottage() {
  std::vector<Owned> parts;
  parts.push_back(Part(&C3dCube::Create, "Walls", C3dVector(2.4, 1.4, 1.8), C3dVector(0, 0.7, 0), kPlaster));
  parts.push_back(
      Part(&C3dPyramid::Create, "Roof", C3dVector(2.8, 1.1, 2.2), C3dVector(0, 1.95, 0), kRoofTiles));
  parts.push_back(
      Part(&C3dCube::Create, "Chimney", C3dVector(0.3, 0.9, 0.3), C3dVector(0.7, 2.2, 0.3), kRoofTiles));
  // The wall's face is at z = -0.9 and the door spans -0.94 to -0.88, so it stands out by 0.04 and
  // is sunk by 0.02. The windows are set the same way; flush faces would compete for the same
  // surface.
  parts.push_back(
      Part(&C3dCube::Create, "Door", C3dVector(0.45, 0.8, 0.06), C3dVector(-0.4, 0.4, -0.91), kDarkWood));
  parts.push_back(Part(&C3dCube::Create, "Front Window", C3dVector(0.45, 0.4, 0.06),
                       C3dVector(0.5, 0.8, -0.91), kWindow));
  parts.push_back(
      Part(&C3dCube::Create, "Side Window", C3dVector(0.06, 0.4, 0.5), C3dVector(-1.21, 0.8, 0.0), kWindow));
  parts.push_back(
      Part(&C3dCube::Create, "Back Window", C3dVector(0.06, 0.4, 0.5), C3dVector(1.21, 0.8, 0.0), kWindow));
  return Group("Cottage", std::move(parts));
}

C3dObject* Tower() {
  std::vector<Owned> parts;
  parts.push_back(
      Part(&C3dCylinder::Create, "Tower Wall", C3dVector(1.4, 2.4, 1.4), C3dVector(0, 1.2, 0), kTowerStone));
  parts.push_back(
      Part(&C3dCylinder::Create, "Parapet", C3dVector(1.6, 0.25, 1.6), C3dVector(0, 2.5, 0), kTowerStone));
  parts.push_back(
      Part(&C3dCone::Create, "Spire", C3dVector(1.7, 1.2, 1.7), C3dVector(0, 3.2, 0), kSlateRoof));
  parts.push_back(
      Part(&C3dCube::Create, "Door", C3dVector(0.4, 0.7, 0.06), C3dVector(0, 0.35, -0.71), kDarkWood));
  parts.push_back(
      Part(&C3dCube::Create, "Window", C3dVector(0.06, 0.4, 0.25), C3dVector(-0.71, 1.7, 0), kWindow));
  parts.push_back(
      Part(&C3dCube::Create, "Far Window", C3dVector(0.06, 0.4, 0.25), C3dVector(0.71, 1.7, 0), kWindow));
  return Group("Tower", std::move(parts));
}

// Pairs each preset file with its makers, stored as plain function pointers. Presets keep the
// order given here.
std::vector<ObjectCategory> MakeObjectCategories() {
  return {
      {"Rocks.tobp",
       {
           {"Boulder", "A big rounded granite boulder.", &Boulder},
           {"Flat Rock", "A low, weathered slab of rock.", &FlatRock},
           {"Standing Stone", "A tall slate monolith.", &StandingStone},
           {"Rock Pile", "A heap of stones of mixed sizes.", &RockPile},
           {"Crystal Cluster", "Violet crystals growing from one base.", &CrystalCluster},
       }},
      {"Plants.tobp",
       {
           {"Broadleaf Tree", "A round-crowned tree of trunk and leafy spheres.", &BroadleafTree},
           {"Pine Tree", "A conifer of stacked cones.", &PineTree},
           {"Bush", "A low, rounded shrub.", &Bush},
           {"Cactus", "A desert cactus with two arms.", &Cactus},
       }},
      {"Buildings.tobp",
       {
           {"Cottage", "A small house with a tiled roof and a chimney.", &Cottage},
           {"Tower", "A round stone tower with a slate spire.", &Tower},
       }},
  };
}

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<ObjectCategory>& ShippedObjectCategories() {
  static const std::vector<ObjectCategory> categories = MakeObjectCategories();
  return categories;
}
