// Tables of the document window's fixed answers: the eight standard views, the default names of
// new objects, the materials drawn from the preset categories, and the two zooms.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DocWindowFixture.h"
#include "docwindow/CFamilyTable.h"
#include "files/PresetPaths.h"
#include "materials/C3dCImage.h"
#include "materials/C3dCImageList.h"
#include "materials/CPictTexture.h"
#include "math/CMath.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dCube.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "quorl/CFileSp.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/animation/ElementIds.h"

namespace {

using DocTables = DocWindowTest;

// One row of expected values. All bits of setFlags must be on and all bits of clearFlags off, so a
// clearFlags of 0 checks nothing. The single zoom value is expected on both axes.
struct ViewCase {
  int32_t view;
  const char* name;
  C3dVector position;  // the eye in world space
  double pitch, yaw, field, filmScale, zoom;
  uint32_t setFlags, clearFlags;
};

TEST_F(DocTables, TheEightStandardViews) {
  // Angles are in radians: q is a quarter turn, narrow about 10 degrees and wide about 60. Pitch,
  // yaw and field are compared with EXPECT_DOUBLE_EQ, which allows only a few units in the last
  // place, so these digits must match the window's own constants. A more exact value of pi / 2 in
  // place of q would fail.
  const double q = 1.5707963267946, narrow = 0.17452777777777778, wide = 1.0471973419189453;
  const ViewCase cases[] = {
      {0, "perspective", C3dVector(-10, 3, 10), 0, 2.3561944901919, wide, 1.0, 1.0,
       0x10000 | 0x40 | 0x8000000, 0x20000 | 0x4},
      {1, "top", C3dVector(0, 500, 0), q, 0, narrow, 5.0, 0.5, 0x4, 0},
      {2, "right", C3dVector(500, 1, 0), 0, -q, narrow, 1.0, 0.5, 0x4, 0},
      {3, "front", C3dVector(0, 1, -500), 0, 0, narrow, 1.0, 0.5, 0x4, 0},
      {4, "left", C3dVector(-500, 1, 0), 0, q, narrow, 1.0, 0.5, 0x4, 0},
      {5, "back", C3dVector(0, 1, 500), 0, 3.1415926535892, narrow, 1.0, 0.5, 0x4, 0},
      {6, "bottom", C3dVector(0, -500, 0), -q, 0, narrow, 1.0, 0.5, 0x4, 0},
      // The director's eye: the basis (0, 3, -14.1421) turned by its yaw of -45 degrees.
      {7, "director", C3dVector(10.0, 3, -10.0), 0, -0.7853981633973, wide, 1.0, 1.0,
       0x4 | 0x2000 | 0x20000 | 0x8000000, 0},
  };
  RunWithWindow([&](CDocWindow& w) {
    for (const ViewCase& c : cases) {
      SCOPED_TRACE(c.name);
      C3dBaseCamera* camera = w.Camera(c.view);
      ASSERT_NE(camera, nullptr);
      EXPECT_STREQ(camera->Name(), c.name);
      // Row 3 of the world matrix holds the translation. The tolerance of 1e-3 leaves room for
      // rounded constants: the director's 14.1421 turned by 45 degrees gives about 9.99997 on x,
      // not exactly 10.
      const C3dMatrix& world = camera->Transform().WorldMatrix();
      EXPECT_NEAR(world.m[3][0], c.position.x, 1e-3);
      EXPECT_NEAR(world.m[3][1], c.position.y, 1e-3);
      EXPECT_NEAR(world.m[3][2], c.position.z, 1e-3);
      EXPECT_DOUBLE_EQ(camera->Pitch(), c.pitch);
      EXPECT_DOUBLE_EQ(camera->Yaw(), c.yaw);
      EXPECT_DOUBLE_EQ(camera->FieldOfView(), c.field);
      EXPECT_DOUBLE_EQ(camera->FilmScale(), c.filmScale);
      EXPECT_DOUBLE_EQ(camera->ZoomX(), c.zoom);
      EXPECT_DOUBLE_EQ(camera->ZoomY(), c.zoom);
      EXPECT_EQ(camera->PanX(), 0.0);
      // The masked value is compared with the whole mask, because a test for non-zero would pass
      // with just one of the bits set.
      EXPECT_EQ(camera->Flags() & c.setFlags, c.setFlags);
      EXPECT_EQ(camera->Flags() & c.clearFlags, 0u);
      // Three render bits must be on and, in the next check, two must be off, for all eight views
      // alike.
      EXPECT_EQ(camera->RenderFlags() & (0x1 | 0x400000 | 0x4000), 0x1u | 0x400000 | 0x4000);
      EXPECT_EQ(camera->RenderFlags() & (0x8000 | 0x10000), 0u);
      EXPECT_EQ(camera->NamingKind(), 16);
      EXPECT_EQ(camera->WireColor(), CFamilyTable::Shared().Color(16));
    }
    // A view set again after it was moved comes back.
    C3dBaseCamera* top = w.Camera(CDocWindow::kTopCamera);
    // Position and zoom are both moved off the table's values, so the checks after SetStandardView
    // can pass only if the call restores them: height 500 and zoom 0.5.
    top->SetWorldPosition(C3dVector(3, 4, 5));
    top->SetZoom(2.0, 2.0);
    ASSERT_EQ(w.SetStandardView(CDocWindow::kTopCamera), 0);
    EXPECT_NEAR(top->Transform().WorldMatrix().m[3][1], 500.0, 1e-9);
    EXPECT_EQ(top->ZoomX(), 0.5);
    EXPECT_EQ(w.SetStandardView(8), 1) << "memory dots have no standard view";
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
}

// The check is an EXPECT because a gtest ASSERT returns without a value and would not compile in a
// function that returns a pointer. A failed Add is therefore reported and the object is still
// handed back.
C3dObject* AddObject(CDocWindow& w, C3dObject* object) {
  EXPECT_EQ(w.Model().Elements().Add(object), 0);
  return object;
}

TEST_F(DocTables, DefaultNamesOfNewObjects) {
  std::vector<std::string> names;
  // The starting values differ from the expected results, so a lambda that stops early cannot pass
  // by accident; cubesAfterNew starts at 99 because its expected value is 0.
  int32_t stoneEntry = -1, meshEntry = -1, dotName = 0, topResult = -1;
  std::string topName;
  uint32_t cubesBefore = 0, cubesAfterNew = 99;
  RunWithWindow([&](CDocWindow& w) {
    C3dObject* a = AddObject(w, C3dCube::Create());
    C3dObject* b = AddObject(w, C3dCube::Create());
    EXPECT_EQ(w.AssignDefaultName(a), 0);
    EXPECT_EQ(w.AssignDefaultName(b), 0);
    C3dObject* squatter = AddObject(w, C3dCube::Create());
    // This cube takes the next free name by hand. The first two cubes got 0 and 1, so the third
    // call meets "Cube 2" in use and must move on to "Cube 3".
    squatter->SetName("Cube 2");
    C3dObject* c = AddObject(w, C3dCube::Create());
    EXPECT_EQ(w.AssignDefaultName(c), 0);
    names = {a->Name(), b->Name(), c->Name()};
    EXPECT_EQ(w.AssignDefaultName(nullptr), 1);
    // 21 lies outside the name entries, and the call must answer 1, the same result as for the
    // null object above.
    EXPECT_EQ(w.FormatObjectName(a, 21), 1) << "no such entry";

    C3dObject* stone = AddObject(w, C3dTriMeshType2::Create());
    // The two meshes have the same class, and this render flag alone tells them apart: with it the
    // name entry is 4, without it 10.
    stone->SetRenderFlags(0x40000, true);
    C3dObject* mesh = AddObject(w, C3dTriMeshType2::Create());
    stoneEntry = CDocWindow::NameEntryOf(*stone);
    meshEntry = CDocWindow::NameEntryOf(*mesh);
    EXPECT_EQ(CDocWindow::NameEntryOf(*w.Camera(0)), -1) << "cameras have no entry";

    // The result tells the kinds of camera apart: 6 for camera 8, a memory dot, and 0 for the top
    // view. Both calls pass the same string, so only the text left by the second one is checked.
    dotName = w.GetStandardCameraName(w.Camera(8), topName);
    topResult = w.GetStandardCameraName(w.Camera(CDocWindow::kTopCamera), topName);
    // The counter must be read before the new document is made. It is expected to be 3 after three
    // assigned names, although the last name given was "Cube 3".
    cubesBefore = w.NameCounter(0);
    ASSERT_EQ(appl.Controller().NewDocument({480, 360}, {480, 360}, 0, 0), 0);
    // The new document has its own window, fetched through peers, while w still refers to the
    // first one. Reading the counter through w would not test the new document.
    CDocWindow* fresh = peers.Window();
    ASSERT_NE(fresh, &w);
    cubesAfterNew = fresh->NameCounter(0);
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(names, (std::vector<std::string>{"Cube 0", "Cube 1", "Cube 3"}));
  EXPECT_EQ(stoneEntry, 4);
  EXPECT_EQ(meshEntry, 10);
  EXPECT_EQ(dotName, 6);
  EXPECT_EQ(topResult, 0);
  EXPECT_EQ(topName, "Top View");
  EXPECT_EQ(cubesBefore, 3u);
  EXPECT_EQ(cubesAfterNew, 0u) << "a new document counts from 0 again";
}

// Writes a category of materials with the given names.
void WriteCategory(const std::string& path, const std::vector<std::string>& names) {
  // The parent folders are made first, so that SaveAs at the end has a place to write to.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  CResourceEnv file(MakeFourCC("Tnv3"), MakeFourCC("Tmat"));
  CSubscriber buffer{CSuCreation(&file, 0)};
  for (const std::string& n : names) {
    C3dBaseMaterial* m = C3dBaseMaterial::Create();
    m->SetId(ElementIds::Allocate());
    m->SetName(n.c_str());
    // An ASSERT in a helper leaves only the helper: the failure is recorded, but the calling test
    // goes on.
    ASSERT_EQ(m->WriteElement(&file, &buffer), 0);
    delete m;
  }
  ASSERT_EQ(file.SaveAs(CFileSp(path)), 0);
}

// The names of the materials of a shipped category file.
std::set<std::string> ShippedMaterialNames(const std::string& file) {
  CResourceEnv env(CFileSp(std::string(TARNVALE_DATA_DIR) + "/presets/" + file), CFile::kPermRead);
  CSubscriber buffer{CSuCreation(&env, 0)};
  std::set<std::string> names;
  for (int32_t id : env.ResTypeIds("C3dBaseMaterial")) {
    std::unique_ptr<C3dBaseMaterial> m(C3dBaseMaterial::Create());
    // A material that fails to read is left out without an error, and equal names collapse into
    // one. The caller therefore also checks for a minimum number of names, so that an empty result
    // cannot pass as a match.
    if (m->ReadElement(&env, &buffer, id) == 0) names.insert(m->Name());
  }
  return names;
}

// Reads what each category should hold directly from the files and compares it with what many
// seeded draws from the window produce. Equal sets prove both directions: no entry is unreachable
// and no foreign one appears.
TEST_F(DocTables, PresetMaterialsEveryEntryReachableAndDefaultsForMissingCategories) {
  // The categories new objects draw from: stones 2, water planes 3, cloud planes 4.
  struct CategoryCase {
    int32_t category;
    const char* file;
  };
  const CategoryCase shipped[] = {{2, "Stone Materials.tmat"}, {4, "Cloud Materials.tmat"}};
  // The user's own water category wins over the shipped one.
  WriteCategory(UserPresetFolder() + "/Water Materials.tmat", {"Mine"});
  std::vector<std::set<std::string>> drawn(std::size(shipped));
  std::set<std::string> water;
  bool plainDefault = true;
  std::string defaultName;
  {
    // The default name is taken from a fresh material rather than written out, so the test still
    // holds if that default changes.
    C3dBaseMaterial* fresh = C3dBaseMaterial::Create();
    defaultName = fresh->Name();
    delete fresh;
  }
  RunWithWindow([&](CDocWindow& w) {
    for (uint16_t seed = 1; seed <= 120; ++seed) {
      // The generator is set anew for each seed, which makes the run repeatable. One seed serves
      // three draws in a row: stone, cloud, then water. Fewer seeds, or more materials in a file,
      // could leave an entry undrawn and fail the set comparison.
      CMath::gs() = CRndSeed{seed, 0, 0};
      C3dBaseMaterial* m = nullptr;
      for (size_t c = 0; c < std::size(shipped); ++c) {
        ASSERT_EQ(w.PickPresetMaterial(shipped[c].category, m), 0);
        drawn[c].insert(m->Name());
        // The picked material belongs to the caller, so it is deleted before m is used for the
        // next draw.
        delete m;
      }
      ASSERT_EQ(w.PickPresetMaterial(3, m), 0);
      water.insert(m->Name());
      delete m;
    }
    // A category without a file is not an error: the call still returns 0 and hands over a
    // material, which must carry the default name. The flag is and-ed, so one wrong name among the
    // three spoils it.
    for (int32_t missing : {0, 7, -1}) {
      C3dBaseMaterial* m = nullptr;
      ASSERT_EQ(w.PickPresetMaterial(missing, m), 0) << missing;
      ASSERT_NE(m, nullptr);
      plainDefault = plainDefault && defaultName == m->Name();
      delete m;
    }
  });
  for (size_t c = 0; c < std::size(shipped); ++c) {
    const std::set<std::string> names = ShippedMaterialNames(shipped[c].file);
    EXPECT_GE(names.size(), 8u) << shipped[c].file;
    EXPECT_EQ(drawn[c], names) << "category " << shipped[c].category << " draws every material of "
                               << shipped[c].file << " and no other";
  }
  EXPECT_EQ(water, (std::set<std::string>{"Mine"}));
  EXPECT_TRUE(plainDefault);
  // A name that climbs out of the folder or is absolute resolves to an empty string; a plain file
  // name is joined to the folder.
  EXPECT_EQ(ResolvePresetFile("/data/presets", "../secret.tmat"), "");
  EXPECT_EQ(ResolvePresetFile("/data/presets", "/etc/passwd"), "");
  EXPECT_EQ(ResolvePresetFile("/data/presets", "Stone Materials.tmat"), "/data/presets/Stone Materials.tmat");
}

// A new stone's material is drawn from its category file: its pictures are the file's
// own, whatever picture of the open document carries the same stored id (ids are small numbers
// per file), and the material's two picture textures still share theirs.
TEST_F(DocTables, PresetMaterialsBringTheirOwnPictures) {
  // The file's picture and the document's picture both get this id. Without the clash, a lookup by
  // id in the open document could go unnoticed.
  constexpr int32_t kStoredId = 5;
  {
    const std::string path = UserPresetFolder() + "/Stone Materials.tmat";
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    CResourceEnv file(MakeFourCC("Tnv3"), MakeFourCC("Tmat"));
    CSubscriber buffer{CSuCreation(&file, 0)};
    auto* picture = new C3dCImage;
    ASSERT_EQ(picture->Create(4, 4), 0);
    // Each pixel has its own value, and the base differs from the 0xFF00A000 of the document's
    // picture, so the contents show which picture was read.
    for (int32_t i = 0; i < 16; ++i) picture->Pixels()[i] = 0xFF00C000u + uint32_t(i);
    picture->SetResourceId(kStoredId);
    C3dBaseMaterial* m = C3dBaseMaterial::Create();
    m->SetId(ElementIds::Allocate());
    for (int32_t channel : {1, 2}) {
      CPictTexture* texture = nullptr;
      // Both textures are built on the same picture object, which is the sharing that must survive
      // writing and reading.
      ASSERT_EQ(CPictTexture::CreateWithImage(texture, picture), 0);
      m->SetChannelTexture(texture, channel, 0);
    }
    ASSERT_EQ(m->WriteElement(&file, &buffer), 0);
    delete m;
    ASSERT_EQ(file.SaveAs(CFileSp(path)), 0);
  }
  bool bound = false, notOwn = false, shared = false;
  std::vector<uint32_t> pixels;
  RunWithWindow([&](CDocWindow& w) {
    C3dCImage* own = nullptr;
    ASSERT_EQ(C3dCImageList::Shared()->NewImage(own, 3, 2), 0);
    for (int32_t i = 0; i < 6; ++i) own->Pixels()[i] = 0xFF00A000u + uint32_t(i);
    own->SetResourceId(kStoredId);
    C3dBaseMaterial* m = nullptr;
    ASSERT_EQ(w.PickPresetMaterial(2, m), 0);
    ASSERT_NE(m, nullptr);
    const C3dCImage* read[2] = {};
    for (int32_t channel : {1, 2}) {
      // A missing texture or one of another class gives null here, and read keeps null for that
      // channel.
      auto* texture = dynamic_cast<CPictTexture*>(m->GetChannelTexture(channel, 0));
      read[channel - 1] = texture ? texture->Image() : nullptr;
    }
    bound = read[0] != nullptr;
    notOwn = read[0] != own;
    // Two null pointers would also compare equal, so this result means something only together
    // with bound, which is asserted first below.
    shared = read[1] == read[0];
    // The pixels are copied before the material is deleted, since the checks run after the lambda.
    // The file's picture gives 4 x 4 = 16 values, the document's only 3 x 2 = 6.
    if (bound) pixels.assign(read[0]->Pixels(), read[0]->Pixels() + read[0]->Width() * read[0]->Height());
    delete m;
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  ASSERT_TRUE(bound);
  EXPECT_TRUE(notOwn) << "not the document's picture of the same id";
  EXPECT_TRUE(shared) << "the two textures share the file's picture";
  ASSERT_EQ(pixels.size(), 16u);
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(pixels[size_t(i)], 0xFF00C000u + uint32_t(i)) << i;
}

struct ZoomCase {
  const char* name;
  QPoint render;
  QRect area;
  int32_t startLevel;
  bool zoomIn;
  int32_t level;  // after the step
  QRect source;   // after the step (left, top, right, bottom); empty: not checked
};

TEST_F(DocTables, ImageZoomSteps) {
  // Zooming in lowers the level and zooming out raises it; the rows show it stopping at -5 and 3.
  // In the last rows the picture outgrows the area on one axis, and the source is centred on that
  // axis: (480 - 200) / 2 = 140, so 140 to 340, and (360 - 200) / 2 = 80, so 80 to 280. The axis
  // that fits is shown whole.
  const ZoomCase cases[] = {
      {"100 x 100 cannot be reduced", {100, 100}, {0, 0, 600, 500}, 0, false, 0, {0, 0, 100, 100}},
      {"zoom in at -5 stays", {480, 360}, {0, 0, 600, 500}, -5, true, -5, {}},
      {"zoom out at 3 stays", {960, 720}, {0, 0, 600, 500}, 3, false, 3, {}},
      {"160 x 120 is the smallest of 960 x 720", {960, 720}, {0, 0, 600, 500}, 2, false, 3, {}},
      {"a reduction fits", {480, 360}, {0, 0, 600, 500}, 0, false, 1, {0, 0, 480, 360}},
      {"width-only overflow", {480, 360}, {0, 0, 200, 600}, 1, true, 0, {140, 0, 340, 360}},
      {"height-only overflow", {480, 360}, {0, 0, 600, 200}, 1, true, 0, {0, 80, 480, 280}},
  };
  RunWithWindow([&](CDocWindow& w) {
    for (const ZoomCase& c : cases) {
      SCOPED_TRACE(c.name);
      ASSERT_EQ(w.SetDocumentSize(w.DocumentSize(), c.render), 0);
      // All cases share one window, so the mode is toggled only when it is off; a plain toggle
      // would turn it off again in the second case.
      if (!(w.DisplayMode() & CDocWindow::kRenderDisplay)) w.ToggleImageMode();
      w.SetViewArea(c.area);
      // Reach the start level one step at a time from 0.
      while (w.ZoomLevel() != c.startLevel) {
        const int32_t before = w.ZoomLevel();
        // The first argument asks to zoom in, which is right when the target level is lower than
        // the present one.
        w.ZoomView(c.startLevel < before, false);
        // A refused step would leave the level unchanged and the loop would never end, so the test
        // stops here instead.
        ASSERT_NE(w.ZoomLevel(), before);
      }
      // 26 is expected even where the level must stay, so the return value does not tell whether a
      // step was taken.
      EXPECT_EQ(w.ZoomView(c.zoomIn, false), 26);
      EXPECT_EQ(w.ZoomLevel(), c.level);
      if (c.source.right > 0) {
        EXPECT_EQ(w.SourceRect(), c.source);
      }
    }
  });
  ASSERT_EQ(runResult, 0);
}

TEST_F(DocTables, CameraZoomStepsAndRefusals) {
  struct CameraZoom {
    double start;
    bool zoomIn;
    double after;
  };
  // Zooming in multiplies by 2/3, zooming out by 1.5. A step that would go too far is dropped, not
  // clamped: 66 may become 99, but 70 would become 105 and stays 70, and 0.012 would become 0.008
  // and stays as it is.
  const CameraZoom cases[] = {{1.0, true, 2.0 / 3.0},
                              {1.0, false, 1.5},
                              {70.0, false, 70.0},
                              {66.0, false, 99.0},
                              {0.012, true, 0.012}};
  RunWithWindow([&](CDocWindow& w) {
    C3dBaseCamera* main = w.Camera(CDocWindow::kMainCamera);
    // With the main camera as the view camera, ZoomView is expected to change that camera's zoom
    // instead of an image level.
    w.SetViewCamera(main);
    for (const CameraZoom& c : cases) {
      main->SetZoom(c.start, c.start);
      EXPECT_EQ(w.ZoomView(c.zoomIn, false), 26);
      EXPECT_NEAR(main->ZoomX(), c.after, 1e-12) << c.start;
      EXPECT_NEAR(main->ZoomY(), c.after, 1e-12) << c.start;
    }
    main->SetZoom(3.0, 3.0);
    // The second argument overrides the direction: an ordinary step in from 3.0 would give 2.0,
    // but the reset gives exactly 1.0.
    EXPECT_EQ(w.ZoomView(true, true), 26);
    EXPECT_EQ(main->ZoomX(), 1.0) << "reset";
  });
  ASSERT_EQ(runResult, 0);
}

}  // namespace
