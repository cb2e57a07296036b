// Writes the seeds of the legacy_resource target into tests/fixtures/fuzz/legacy_resource/:
// containers of previous-version records written byte by byte, as the reader's tests build them.
//   cmake --build build --target make_legacy_seeds && build/fuzz/make_legacy_seeds <source dir>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "materials/C3dBaseTexture.h"
#include "objects/C3dCube.h"
#include "quorl/CAppl.h"
#include "quorl/CFileSp.h"
#include "quorl/CResourceEnv.h"
#include "scene/C3dObject.h"
#include "tests/files/legacy/OldRecordWriter.h"

namespace fs = std::filesystem;

namespace {

void Save(CResourceEnv& file, const fs::path& folder, const char* name) {
  const fs::path temporary = fs::temp_directory_path() / name;
  // A failed save returns before the seed is opened, so an earlier seed stays as it was.
  if (file.SaveAs(CFileSp(temporary.string())) != 0) return;
  std::ifstream in(temporary, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  fs::remove(temporary);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_legacy_seeds <source dir>\n");
    return 2;
  }
  static CAppl appl;
  const fs::path folder = fs::path(argv[1]) / "tests/fixtures/fuzz/legacy_resource";
  const FourCC kObj = C3dObject::kFamily;

  CResourceEnv scene(MakeFourCC("Tnv3"), MakeFourCC("TFil"));
  OldRecordWriter sky = OldSkyEntry("sky");
  // The sky here, and the material below at 376 and 380, name a procedural texture by kind and id;
  // 500 is the id the C3dTexture entry is stored under.
  sky.LeU32(360, C3dBaseTexture::kProceduralKind);
  sky.LeU32(368, 500);
  PutOldEntry(scene, "C3dBaseSky", 900, sky.b);
  PutOldEntry(scene, "C3dCube", 11, OldObjectEntry(748, "box", 40, 2.0).b);
  OldRecordWriter material(568);
  material.Name(0, "granite");
  material.U32(140, 1);
  material.U32(376, C3dBaseTexture::kProceduralKind);
  material.I32(380, 500);
  material.F64(384, 1.0);
  PutOldEntry(scene, "C3dBaseMaterial", 40, material.b);
  OldRecordWriter texture(1156);
  texture.Name(0, "veins");
  texture.I32(136, 1);
  PutOldEntry(scene, "C3dTexture", 500, texture.b);
  // The 8 bytes past 848 match the side of 2 set at 840: 2 x 2 heights of two bytes.
  OldRecordWriter field = OldObjectEntry(848 + 8, "land");
  field.I32(840, 2);
  PutOldEntry(scene, "C3dHeightField", 12, field.b);
  // After the first 848 bytes come three points of three doubles (72 bytes) and one 76-byte
  // triangle. The writes at + 24 and + 56 set the second point's x and the third's y; those past +
  // 72 set two of the triangle's corners to points 1 and 2.
  OldRecordWriter mesh = OldObjectEntry(848 + 72 + 76, "mesh");
  mesh.I32(752, 3);
  mesh.I32(756, 3);
  mesh.I32(772, 1);
  mesh.F64(848 + 24, 1.0);
  mesh.F64(848 + 56, 1.0);
  mesh.I32(848 + 72 + 4, 1);
  mesh.I32(848 + 72 + 8, 2);
  PutOldEntry(scene, "C3dTriMeshType2", 13, mesh.b);
  OldRecordWriter camera = OldObjectEntry(884, "top");
  camera.F64(748 + 16, 1.0);
  camera.F64(772 + 8, 1.0);
  PutOldEntry(scene, "C3dBaseCamera", 14, camera.b);
  OldRecordWriter group = OldObjectEntry(808 + 24, "pair");
  // Two members of 12 bytes each follow: family, kind and id. The first is the cube stored as 11;
  // the second is 15, this group's own id, so the reader meets a group that contains itself.
  group.I32(804, 2);
  group.U32(808, kObj);
  group.U32(812, C3dCube::kKind);
  group.U32(816, 11);
  group.U32(820, kObj);
  group.U32(824, C3dObject::kGroupKind);
  group.U32(828, 15);
  PutOldEntry(scene, "C3dGroupType", 15, group.b);
  OldRecordWriter settings(32);
  settings.I32(0, 640);
  settings.I32(4, 480);
  settings.I32(8, 320);
  settings.I32(12, 240);
  PutOldEntry(scene, "tarnvaledocset", 0, settings.b);
  Save(scene, folder, "scene");

  // Reuses the same records, so the material's reference to texture 500 has its target here too.
  // The image entry takes the material's id, 40.
  CResourceEnv library(MakeFourCC("Tnv3"), MakeFourCC("TLib"));
  PutOldEntry(library, "C3dBaseMaterial", 40, material.b);
  PutOldEntry(library, "C3dTexture", 500, texture.b);
  PutOldEntry(library, "matprevcimage", 40, std::vector<uint8_t>{1, 2, 3, 4});
  Save(library, folder, "library");
  return 0;
}
