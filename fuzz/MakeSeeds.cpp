// Writes the starting corpus of every fuzz target into tests/fixtures/fuzz/<target>/: real records
// made by the writers they exercise, so the fuzzers begin inside the formats, not at their doors.
//   cmake --build build --target make_fuzz_seeds && build/fuzz/make_fuzz_seeds <source dir> <build dir>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/documents/CDocSettings.h"
#include "files/documents/SceneDocument.h"
#include "materials/C3dTexture.h"
#include "materials/C3dTexture.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dCube.h"
#include "objects/C3dGroupType.h"
#include "objects/C3dSphere.h"
#include "objects/C3dSunLight.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "quorl/CAppl.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSpoolMem.h"
#include "quorl/CSubscriber.h"
#include "quorl/CFileSp.h"
#include "render/sky/C3dBaseSky.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dPath.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CColorTrack.h"
#include "scene/animation/CEaseCurve.h"
#include "scene/animation/COrientTrack.h"
#include "scene/animation/CPointTrack.h"
#include "scene/animation/CScalarTracks.h"
#include "scene/animation/CVectorTrack.h"
#include "scene/animation/PathKnot.h"
#include "scene/animation/SampleRuns.h"
#include "scene/animation/TrackEntries.h"
#include "terrain/C3dHeightField.h"

namespace fs = std::filesystem;

namespace {

fs::path gOut;

void Write(const char* target, const std::string& name, const std::vector<uint8_t>& bytes) {
  fs::create_directories(gOut / target);
  std::ofstream(gOut / target / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> FileBytes(const fs::path& path) {
  // A file that cannot be opened reads as no bytes.
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void ResourceFiles(const fs::path& build) {
  // Both files are copied unchanged from the build folder, so they must have been built first.
  Write("resource_file", "tldescriptions.dat", FileBytes(build / "data/tldescriptions.dat"));
  Write("resource_file", "test_palette.dat", FileBytes(build / "tests/fixtures/test_palette.dat"));
}

void CanvasRecords(const fs::path& build) {
  const std::vector<uint8_t> file = FileBytes(build / "tests/fixtures/test_palette.dat");
  CResourceEnv env(file.data(), file.size(), CFile::kPermRead);
  const char* const types[] = {"canvas", "picture set", "text style", "popup menu"};
  for (uint8_t t = 0; t < 4; ++t) {
    for (int32_t id : env.ResTypeIds(types[t])) {
      // The seed opens with the index into types, which says what kind of entry follows, so the
      // order of types is part of the seed format. A picture set with id 5 gives a leading 1 and
      // the name picture_set_5.
      std::vector<uint8_t> bytes{t};
      std::vector<uint8_t> entry;
      if (!env.GetEntryBytes(CResRef(types[t], id), entry)) continue;
      bytes.insert(bytes.end(), entry.begin(), entry.end());
      std::string name = std::string(types[t]) + "_" + std::to_string(id);
      for (char& c : name) c = c == ' ' ? '_' : c;
      Write("canvas_records", name, bytes);
    }
  }
}

// Serialises an object through a memory spool sized by the object itself. WriteRecord moves offset
// on to the end of what it wrote, and that sets the length copied. A spool that cannot be held or
// a failed write gives an empty vector.
std::vector<uint8_t> Record(C3dElement& object) {
  static CAppl appl;
  CSpoolMem out(appl.SpoolSystem(), object.GetRecordSize());
  std::vector<uint8_t> bytes;
  if (!out.Hold()) return bytes;
  uint32_t offset = 0;
  if (object.WriteRecord(&out, offset) == kResultOK) {
    // Copied out before Release, while the spool is still held.
    const uint8_t* p = static_cast<const uint8_t*>(out.Data());
    bytes.assign(p, p + offset);
  }
  out.Release(false, false);
  return bytes;
}

void PathAndCameraRecords() {
  C3dPath path;
  const C3dVector points[] = {{0, 0, 0}, {2, 1, 0}, {4, 0, 3}, {5, 2, 5}};
  for (const C3dVector& at : points) {
    PathKnot knot;
    knot.Init(at);
    knot.tension = 0.25f;
    path.AppendKnots(knot, 1);
  }
  // Comes after the last knot, so the bounds take in all four points.
  path.ComputeLocalBounds();
  Write("path_camera_records", "path_four_knots", Record(path));
  C3dBaseCamera camera;
  Write("path_camera_records", "camera", Record(camera));
}

void SkyRecords() {
  C3dBaseSky sky;
  sky.SetDefaults();
  sky.SetStarSeed(1);
  Write("sky_records", "sky_default", Record(sky));
  // The same sky goes on from the first seed, so the star seed and any default not changed here
  // are in this record too.
  sky.SetFlags(0x1 | 0x4 | 0x10 | 0x60 | 0x80 | 0x1000 | 0x4000 | 0x8000 | 0x8000000 | 0x10000 | 0x2000000 |
               0x40000 | 0x200000 | 0x2000);
  sky.SetStarCounts(2000, 5);
  sky.Params().fogThick = 10.0;
  sky.Params().fogAmount = 0.5;
  sky.Params().turbulenceInUse = 0.8;
  Write("sky_records", "sky_night_everything", Record(sky));
  // The older version: the same fields up to the track ids, 1064 bytes in all.
  std::vector<uint8_t> old = Record(sky);
  // The sky part starts right after the element part. Once the end is cut off, the sky part's
  // first byte is set to 1 to mark the version.
  old.resize(C3dElement::kRecordSize + C3dBaseSky::kVersion1RecordSize);
  old[C3dElement::kRecordSize] = 1;
  Write("sky_records", "sky_version1", old);
}

// Builds a track in memory, has write store it as an entry in a scratch environment, and reads
// that entry back as the seed, behind one byte that tells which kind of track it is. A failed
// write leaves no seed.
template <class Track>
void TrackSeed(uint8_t reader, const char* name, int32_t (*write)(CTrackWriteRecord&),
               std::initializer_list<typename Track::Value> values, bool eased) {
  CResourceEnv env(MakeFourCC("Tnv3"), MakeFourCC("TFil"));
  CSubscriber buffer(CSuCreation(&env, 0));
  Track track;
  double t = 0.0;
  for (const auto& v : values) {
    CAnimKey* key = track.AddKeyAt(t);
    // Keys fall at 0, 1.5 and 3, so the kinds run 0, 1, 0. Times rise, which makes the new key the
    // last one, the one the next line fills.
    key->SetKind(int32_t(t) % 3);
    track.TypedKey(track.KeyCount() - 1).value = v;
    t += 1.5;
  }
  if (eased) {
    auto* curve = new CEaseCurve;
    const CEasePoint points[] = {{0.0f, 0.0f, 2}, {0.5f, 0.8f, 1}, {1.0f, 1.0f, 2}};
    curve->Points().Append(points, 3);
    track.SetEaseCurve(curve, true);
  }
  CTrackWriteRecord record;
  record.track = &track;
  record.environment = &env;
  record.buffer = &buffer;
  record.key = CResRef("Obj_eFuzz", 1);
  if (write(record) != kResultOK) return;
  std::vector<uint8_t> bytes{reader};
  std::vector<uint8_t> entry;
  env.GetEntryBytes(record.key, entry);
  bytes.insert(bytes.end(), entry.begin(), entry.end());
  Write("track_entries", std::string(name) + (eased ? "_eased" : ""), bytes);
}

void TrackEntries() {
  for (bool eased : {false, true}) {
    // int and float share one writer but get different leading bytes, 0 and 1. These numbers are
    // part of the seed format, and 5 is not used here.
    TrackSeed<CIntTrack>(0, "int", &WriteTrackEntry32, {1, -7, 40}, eased);
    TrackSeed<CFloatTrack>(1, "float", &WriteTrackEntry32, {1.5f, -2.0f, 7.25f}, eased);
    TrackSeed<CDoubleTrack>(2, "double", &WriteScalarTrackEntry, {0.5, 3.0}, eased);
    TrackSeed<CColorTrack>(3, "color", &WriteColorTrackEntry, {CRGBColor(1, 0, 0), CRGBColor(0, 0.5, 1)},
                           eased);
    TrackSeed<CVectorTrack>(4, "vector", &WriteVectorTrackEntry, {C3dVector(1, 2, 3), C3dVector(-1, 0, 4)},
                            eased);
    TrackSeed<COrientTrack>(6, "orient", &WriteOrientTrackEntry,
                            {C3dQuaternion(0, 0, 0, 1), C3dQuaternion(0, 1, 0, 0)}, eased);
    CSplinePoint a, b;
    a.SetPosition(C3dVector(0, 0, 0));
    b.SetPosition(C3dVector(3, 1, -2));
    TrackSeed<CPointTrack>(7, "position", &WritePositionTrackEntry, {a, b}, eased);
  }
}

void SampleRunSeeds() {
  // Unpacked runs: codec byte 0, capacity 64 bytes (32 samples).
  const uint16_t samples[32] = {5, 5, 5, 5, 9, 9, 1, 2, 3,     3,     3, 3, 3, 3, 3, 3,
                                0, 0, 0, 0, 0, 0, 0, 0, 65535, 65535, 7, 7, 7, 8, 8, 8};
  // Room for more than the 64 bytes of input, as data without repeats can grow when run-length
  // packed; length tells how much of it was used.
  std::vector<uint8_t> packed(200);
  uint32_t length = 0;
  PackSampleRuns(samples, sizeof samples, packed.data(), packed.size(), length);
  // The capacity is two bytes, low one first: 64, 0.
  std::vector<uint8_t> seed{0, 64, 0};
  seed.insert(seed.end(), packed.begin(), packed.begin() + length);
  Write("sample_runs", "sample_runs_32", seed);
  // Byte planes: codec byte 1, four 32-bit values, each plane one repeat or literal run.
  Write("sample_runs", "byte_runs_4", {1, 16, 0, 4, 0x12, 0x84, 1, 2, 3, 4, 4, 0xff, 0x82, 9, 8, 2, 7, 2, 6});
}

// Small scene documents: one with a group, a linked child, a tracking camera, keys, a terrain, a
// mesh, a textured material, the sky and the sun; one with the sun alone; one empty but for its settings.
void SceneDocuments() {
  static CAppl appl;
  auto save = [](CDocumentModel& document, const char* name) {
    CDocSettings settings;
    settings.SetNewDocumentOptions();
    settings.SetSizes(64, 48, 64, 48);
    // Saved to a real file first because SceneDocument::Save takes a path. A failed save skips the
    // seed.
    const fs::path temporary = fs::temp_directory_path() / name;
    if (SceneDocument::Save(document, settings, temporary.string()) != 0) return;
    Write("scene_document", name, FileBytes(temporary));
    fs::remove(temporary);
  };
  {
    CDocumentModel document;
    CElementTable& table = document.Elements();
    C3dObject* group = C3dGroupType::Create();
    C3dObject* cube = C3dCube::Create();
    C3dObject* ball = C3dSphere::Create();
    C3dObject* moon = C3dSphere::Create();
    C3dObject* camera = C3dBaseCamera::Create();
    auto* terrain = static_cast<C3dHeightField*>(C3dHeightField::CreatePlain());
    auto* mesh = static_cast<C3dTriMeshType2*>(C3dTriMeshType2::Create());
    const uint16_t heights[9] = {0, 100, 200, 300, 400, 300, 200, 100, 0};
    terrain->HeightMap().SetBytes(heights, sizeof heights);
    // 3 x 3 accounts for the nine heights above; a different side needs as many heights as its
    // square. HeightMapChanged follows once both bytes and size are in place.
    terrain->HeightMap().SetGridSize(3);
    terrain->HeightMapChanged(0);
    mesh->AddTriangle(C3dVector(0, 0, 0), C3dVector(1, 0, 0), C3dVector(0, 1, 0));
    mesh->ComputeBounds();
    C3dObject* objects[] = {group, cube, ball, moon, camera, terrain, mesh, C3dSunLight::Create()};
    for (C3dObject* object : objects) table.Add(object);
    group->AttachChild(cube);
    group->AttachChild(ball);
    ball->SetRenderFlags(uint32_t(C3dObject::kRenderBoolNegative) | C3dGroupType::kRenderBoolMember, true);
    cube->AttachChild(moon);
    camera->SetTrackTarget(terrain);
    bool changed = false;
    // Position first, then key, so that the keys at 0 and 1 hold different places: (0, 1, 2) and
    // (1, 1, 2).
    for (int i = 0; i < 2; ++i) {
      moon->SetWorldPosition(C3dVector(i, 1, 2));
      moon->SetKey(i, changed, C3dObject::kParamPosition);
    }
    C3dBaseMaterial* material = C3dBaseMaterial::Create();
    material->SetChannelTexture(C3dTexture::Create(), 0, 0);
    material->SetKey(0.0, changed, -1);
    cube->SetMaterial(material);
    C3dBaseSky* sky = C3dBaseSky::Create();
    sky->SetKey(0.0, changed, -1);
    // Nothing is changed between the sky's two keys, so they hold the same values.
    sky->SetKey(1.0, changed, -1);
    table.Add(sky);
    save(document, "scene.tn3");
  }
  {
    CDocumentModel document;
    document.Elements().Add(C3dSunLight::Create());
    save(document, "sun_only.tn3");
  }
  {
    CDocumentModel document;
    save(document, "settings_only.tn3");
  }
}

// A material naming texture 7 in two channels, keyed on one parameter whose track entry has id 2:
// the material entry's length, the entry, then the track entry.
void MaterialSeed(const char* name, int32_t parameter, bool otherOrder) {
  CResourceEnv env(MakeFourCC("Tnv3"), MakeFourCC("TFil"));
  CSubscriber buffer(CSuCreation(&env, 0));
  C3dBaseMaterial* m = C3dBaseMaterial::Create();
  C3dTexture* texture = C3dTexture::Create();
  texture->SetId(7);
  m->SetChannelTexture(texture, C3dBaseMaterial::kDiffuseColor, 0);
  m->SetChannelTexture(texture, C3dBaseMaterial::kBump, 1);
  m->ColorChannel(0).driver = 0x10000000;
  // Value channels are counted on their own: index 0 is the channel constant 5, hence kBump - 5.
  m->ValueChannel(C3dBaseMaterial::kBump - 5).driver = 4;
  m->SetFlags(C3dBaseMaterial::kGradientVolume, true);
  bool changed = false;
  m->SetKey(0.0, changed, parameter);
  // Changes a value for each parameter that MaterialSeeds keys, so that the key at 3 can differ
  // from the one at 0 whichever is keyed.
  m->ColorChannel(0).value[0] = 0.9f;
  m->ValueChannel(C3dBaseMaterial::kBump - 5).value = 0.5f;
  m->VolumeColor()[1] = 0.2f;
  m->SetRefract(1.6f);
  m->ColorChannel(0).SetTexture(nullptr, 0);
  m->SetKey(3.0, changed, parameter);
  // The track's id 2 and the material's id 1 are what the entries are looked up by below, so both
  // are set before WriteElement.
  m->Tracks().GetTrack(parameter)->SetEntryId(2);
  m->SetId(1);
  if (m->WriteElement(&env, &buffer) == kResultOK) {
    std::vector<uint8_t> entry, track;
    env.GetEntryBytes(CResRef("C3dBaseMaterial", 1), entry);
    // Just one parameter was keyed, so the first type that has an entry 2 is its track. A new
    // parameter in MaterialSeeds needs its type in this list.
    for (const char* type : {"Mat_eDiffuseC", "Mat_eBump", "Mat_eVolC", "Mat_eRefract"})
      if (env.GetEntryBytes(CResRef(type, 2), track)) break;
    if (otherOrder) {  // the element's two words and every word of the material part
      for (size_t at : {size_t(0), size_t(4)}) std::reverse(entry.begin() + at, entry.begin() + at + 4);
      // Bytes 8 to 263 keep their order, as do a tail of under four bytes and the track entry. A
      // word stored as 1 0 0 0 becomes 0 0 0 1.
      for (size_t at = 264; at + 4 <= entry.size(); at += 4)
        std::reverse(entry.begin() + at, entry.begin() + at + 4);
    }
    const uint32_t n = uint32_t(entry.size());
    // The length goes low byte first and marks where the track entry begins: 600 is 88 2 0 0.
    std::vector<uint8_t> seed{uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    seed.insert(seed.end(), entry.begin(), entry.end());
    seed.insert(seed.end(), track.begin(), track.end());
    Write("material_records", name, seed);
  }
  // No table was given this material, so it is freed here, after a failed write too.
  delete m;
}

void MaterialSeeds() {
  // Each call covers one track type; bump doubles as the seed for the other byte order.
  MaterialSeed("diffuse_colour_keys", C3dBaseMaterial::kDiffuseColor, false);
  MaterialSeed("bump_keys_other_order", C3dBaseMaterial::kBump, true);
  MaterialSeed("volume_colour_keys", C3dBaseMaterial::kParamVolumeColor, false);
  MaterialSeed("refraction_keys", C3dBaseMaterial::kParamRefract, false);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_fuzz_seeds <source dir> <build dir>\n");
    return 2;
  }
  // Set before any seed is written, since Write builds its paths from it.
  gOut = fs::path(argv[1]) / "tests/fixtures/fuzz";
  const fs::path build = argv[2];
  // ResourceFiles and CanvasRecords read the build folder; the calls after them make their own
  // data.
  ResourceFiles(build);
  CanvasRecords(build);
  PathAndCameraRecords();
  SkyRecords();
  TrackEntries();
  SampleRunSeeds();
  SceneDocuments();
  MaterialSeeds();
  return 0;
}
