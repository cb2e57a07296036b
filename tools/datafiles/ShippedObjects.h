#pragma once
// The shipped object presets, by category: stones and boulders, plants and buildings made of the
// program's own primitives and meshes, each standing on the ground at the origin, about as large
// as the preset library's preview shows, with materials of its own.
#include <vector>

class C3dObject;

struct ObjectRecipe {
  const char* name;
  const char* description;
  // A new object (a group holds its parts as members); null when memory runs out. Whoever takes
  // it deletes its members too (a document's element table does).
  C3dObject* (*make)();
};

struct ObjectCategory {
  const char* fileName;
  std::vector<ObjectRecipe> presets;
};

const std::vector<ObjectCategory>& ShippedObjectCategories();
