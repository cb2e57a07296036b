// Object import through the scripted test importer: the dialog, the format choice, the call and
// what the host table's mesh slots make of the plug-in's requests.
#include "files/plugins/PlugHostTable.h"
#include "math/CRay.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "materials/C3dBaseMaterial.h"

#include "PluginFixture.h"

namespace {

class PluginImportTest : public PluginFolderTest {
 public:
  PluginImportTest() { Install("importer.tno"); }

  // Runs one import of the script, as a file of the given extension.
  int32_t Import(const std::string& script, const std::string& extension = ".tmx") {
    services.chosenPath = temp.File("scene" + std::to_string(++imports) + extension);
    std::ofstream(services.chosenPath) << script;
    if (host.FormatCount() == 0 && Load(".tno") != 0) return -1;
    return host.ImportObjectWithPlugin();
  }
  // The importer's answer to a command of the script, in order of the commands of that name.
  std::vector<std::string> Results(const std::string& command) const { return Lines("importer", command); }

  C3dTriMeshType2* Mesh(uint32_t i) {
    C3dObject* o = document.Objects().At(i);
    return o && o->GetKind() == C3dTriMeshType2::kKind ? static_cast<C3dTriMeshType2*>(o) : nullptr;
  }
  static std::vector<C3dVector> Vertices(C3dTriMeshType2& mesh) {
    C3dTriMeshType2::GeometryHold hold(mesh, false);
    return std::vector<C3dVector>(mesh.Vertices(), mesh.Vertices() + mesh.VertexCount());
  }
  static C3dVector WorldPosition(C3dObject& o) {
    C3dVector p;
    o.GetWorldPosition(p);
    return p;
  }

  int imports = 0;
};

void ExpectNear(const C3dVector& a, const C3dVector& b, double tolerance = 1e-9) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// One triangle whose bounds span the box from lo to hi.
std::string Spanning(const C3dVector& lo, const C3dVector& hi) {
  std::ostringstream s;
  s << "create tmsh\ntri " << lo.x << ' ' << lo.y << ' ' << lo.z << ' ' << hi.x << ' ' << hi.y << ' ' << lo.z
    << ' ' << lo.x << ' ' << lo.y << ' ' << hi.z << "\nfinishmesh\n";
  return s.str();
}

TEST_F(PluginImportTest, TwoMeshesAreScaledTogetherGroupedAndPlaced) {
  const std::string script =
      "clear\n" + Spanning({0, 0, 0}, {1, 1, 0.5}) + Spanning({1, 0, 0}, {2, 1, 0.5}) + "finish\n";
  ASSERT_EQ(Import(script), 0);
  C3dTriMeshType2* a = Mesh(0);
  C3dTriMeshType2* b = Mesh(1);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(services.groups.size(), 1u);
  C3dObject* group = services.groups[0];
  EXPECT_EQ(a->Parent(), group);
  EXPECT_EQ(b->Parent(), group);
  ExpectNear(WorldPosition(*group), C3dVector(0, 3, 0));
  EXPECT_EQ(document.Selection().Count(), 2u);
  EXPECT_EQ(services.addedKeys, 1);
  // The union of the meshes' bounds (each with its margin of 1 % a side) is 2.02 long and
  // becomes 4; proportions stay and each mesh is centred on its own origin.
  const double s = 4.0 / 2.02;
  for (C3dTriMeshType2* m : {a, b}) {
    const C3dBox& box = m->GetLocalBounds();
    ExpectNear((box.min + box.max) * 0.5, C3dVector(0.0));
    ExpectNear(box.max - box.min, C3dVector(1.02, 1.02, 0.51) * s);
  }
  // Side by side, one scaled unit apart.
  const C3dVector gap = WorldPosition(*b) - WorldPosition(*a);
  ExpectNear(gap, C3dVector(s, 0, 0));
  EXPECT_EQ(a->WireColor(), 0x123456u);
  EXPECT_EQ(Results("finish"), (std::vector<std::string>{"0"}));
}

TEST_F(PluginImportTest, OneMeshIsCentredAndPlacedWithoutAGroup) {
  ASSERT_EQ(Import("clear\n" + Spanning({2, 2, 2}, {3, 4, 2.5}) + "finish\n"), 0);
  C3dTriMeshType2* mesh = Mesh(0);
  ASSERT_NE(mesh, nullptr);
  EXPECT_TRUE(services.groups.empty());
  ExpectNear(WorldPosition(*mesh), C3dVector(0, 3, 0));
  const C3dBox& box = mesh->GetLocalBounds();
  ExpectNear((box.min + box.max) * 0.5, C3dVector(0.0));
  EXPECT_NEAR(box.max.y - box.min.y, 4.0, 1e-9);
  EXPECT_TRUE(mesh->IsSelected());
  // The imported mesh is ready for rays at its final size: a ray at its triangle's middle meets
  // it there (the ray data are built once, so data of the unscaled triangle would miss).
  ASSERT_TRUE(mesh->RayDataReady());
  const std::vector<C3dVector> v = Vertices(*mesh);
  ASSERT_EQ(v.size(), 3u);
  // The mesh stands unturned and unscaled at its place: its world points are its own moved there.
  const C3dVector middle = (v[0] + v[1] + v[2]) / 3.0 + WorldPosition(*mesh);
  C3dVector normal = Cross(v[1] - v[0], v[2] - v[0]);
  normal = normal / std::sqrt(Dot(normal, normal));
  CRay ray(middle + normal, normal * -1.0, 0.0, 1e30);
  ASSERT_TRUE(mesh->FirstHit(ray));
  EXPECT_NEAR(ray.hitT, 1.0, 1e-9);
}

TEST_F(PluginImportTest, ADegenerateMeshKeepsItsSize) {
  ASSERT_EQ(Import("create tmsh\ntri 1 1 1 1 1 1 1 1 1\nfinishmesh\nfinish\n"), 0);
  C3dTriMeshType2* mesh = Mesh(0);
  ASSERT_NE(mesh, nullptr);
  for (const C3dVector& v : Vertices(*mesh)) ExpectNear(v, C3dVector(0.0));
  ExpectNear(WorldPosition(*mesh), C3dVector(0, 3, 0));
}

TEST_F(PluginImportTest, OnlyTriangleMeshesAreMade) {
  ASSERT_EQ(Import("create sphr\ncount\n"), 0);
  EXPECT_EQ(Results("create"), (std::vector<std::string>{"6"}));
  EXPECT_EQ(Results("objects"), (std::vector<std::string>{"0"}));
  EXPECT_EQ(document.Elements().Count(), 0u);
}

TEST_F(PluginImportTest, CornerVerticesMatchWithinTheTolerance) {
  ASSERT_EQ(Import("create tmsh\ntri 0 0 0 1 0 0 0 1 0\n"
                   "verts 0 1e-11 0 0 - -\n"
                   "verts 0 - 1.000000001 0 0 -\n"
                   "verts 0 - - 0 1 0\n"
                   "verts 1 0 0 0 - -\n"
                   "verts -1 0 0 0 - -\n"),
            0);
  C3dTriMeshType2* mesh = Mesh(0);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(Results("verts"), (std::vector<std::string>{"0", "0", "0", "10", "10"}));
  C3dTriMeshType2::GeometryHold hold(*mesh, false);
  // A point 1e-11 away reuses its vertex; 1e-9 away is a new one (float 1.000000001 is 1, so
  // that case reuses too); an unchanged corner keeps its index.
  ASSERT_EQ(mesh->VertexCount(), 3u);
  EXPECT_EQ(mesh->Faces()[0].vertex[0], 0);
  EXPECT_EQ(mesh->Faces()[0].vertex[1], 1);
  EXPECT_EQ(mesh->Faces()[0].vertex[2], 2);
}

TEST_F(PluginImportTest, APointABillionthAwayIsAppended) {
  ASSERT_EQ(Import("create tmsh\ntri 0 0 0 1 0 0 0 1 0\nverts 0 0.000000001 0 0 - -\n"), 0);
  C3dTriMeshType2* mesh = Mesh(0);
  ASSERT_NE(mesh, nullptr);
  C3dTriMeshType2::GeometryHold hold(*mesh, false);
  ASSERT_EQ(mesh->VertexCount(), 4u);
  EXPECT_EQ(mesh->Faces()[0].vertex[0], 3);
  EXPECT_NEAR(mesh->Vertices()[3].x, 1e-9, 1e-15);
}

TEST_F(PluginImportTest, NormalsTurnToTheFaceAndTexturesMarkTheFace) {
  ASSERT_EQ(Import("create tmsh\ntri 0 0 0 1 0 0 0 1 0\n"
                   "normals 0 0 0 -2 - -\n"
                   "normals 0 - - 0 0 1\n"
                   "uv 0 0.5 0.25 - -\n"
                   "uv 0 - - 0.5 0.25\n"),
            0);
  C3dTriMeshType2* mesh = Mesh(0);
  ASSERT_NE(mesh, nullptr);
  C3dTriMeshType2::GeometryHold hold(*mesh, false);
  const CMeshFace& face = mesh->Faces()[0];
  // The flipped normal is stored turned and unit length; an equal later one reuses it.
  ASSERT_EQ(mesh->NormalCount(), 1u);
  ExpectNear(mesh->Normals()[0], C3dVector(0, 0, 1));
  EXPECT_EQ(face.normal[0], 0);
  EXPECT_EQ(face.normal[2], 0);
  EXPECT_EQ(face.cornerFlags[0] & kMeshCornerFlat, 0u);
  EXPECT_NE(face.flags & kMeshFaceSmooth, 0u);
  ASSERT_EQ(mesh->TexCoordCount(), 1u);
  EXPECT_EQ(face.texCoord[2], 0);
  EXPECT_NE(face.flags & kMeshFaceTextured, 0u);
  EXPECT_EQ(face.cornerFlags[0] & kMeshCornerNoTexture, 0u);
}

TEST_F(PluginImportTest, MaterialPropertiesSetOneComponent) {
  ASSERT_EQ(Import("create tmsh\nmaterial 10 255\nmaterial 4 0x00FF8000\nmaterial 99 1\n"), 0);
  C3dTriMeshType2* mesh = Mesh(0);
  ASSERT_TRUE(mesh && mesh->Material());
  std::unique_ptr<C3dBaseMaterial> fresh(C3dBaseMaterial::Create());
  const float* exp = mesh->Material()->ColorChannel(C3dBaseMaterial::kSpecExpColor).value;
  const float* before = fresh->ColorChannel(C3dBaseMaterial::kSpecExpColor).value;
  EXPECT_EQ(exp[0], 1.0f);
  EXPECT_EQ(exp[1], before[1]);
  EXPECT_EQ(exp[2], before[2]);
  const float* diffuse = mesh->Material()->ColorChannel(C3dBaseMaterial::kDiffuseColor).value;
  EXPECT_EQ(diffuse[0], 1.0f);
  EXPECT_FLOAT_EQ(diffuse[1], 128.0f / 255.0f);
  EXPECT_EQ(diffuse[2], 0.0f);
  EXPECT_EQ(Results("material"), (std::vector<std::string>{"0", "0", "0"}));
}

TEST_F(PluginImportTest, NewMeshesCopyTheDocumentsDefaultMaterial) {
  std::unique_ptr<C3dBaseMaterial> standard(C3dBaseMaterial::Create());
  standard->SetRefract(1.75f);
  services.defaultMaterial = standard.get();
  ASSERT_EQ(Import("create tmsh\n"), 0);
  ASSERT_TRUE(Mesh(0) && Mesh(0)->Material());
  EXPECT_NE(Mesh(0)->Material(), standard.get());
  EXPECT_EQ(Mesh(0)->Material()->Refract(), 1.75f);
}

TEST_F(PluginImportTest, TheFiveHundredAndFirstObjectIsLeftAlone) {
  ASSERT_EQ(Import("clear\nmany 501\nfinish\n"), 0);
  ASSERT_EQ(document.Objects().Count(), 502u);  // the meshes and the group
  C3dTriMeshType2* last = Mesh(500);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(document.Selection().Count(), 500u);
  for (uint32_t i = 0; i < document.Selection().Count(); ++i) EXPECT_NE(document.Selection()[i], last);
  EXPECT_EQ(last->Parent(), nullptr);
  const std::vector<C3dVector> v = Vertices(*last);
  ASSERT_EQ(v.size(), 3u);
  ExpectNear(v[1], C3dVector(1, 0, 0));
  ExpectNear(WorldPosition(*last), C3dVector(0.0));
  EXPECT_EQ(Mesh(499)->Parent(), services.groups.at(0));
}

TEST_F(PluginImportTest, AMeshDeletedBetweenImportsIsNeverTouched) {
  ASSERT_EQ(Import("create tmsh\ntri 0 0 0 1 0 0 0 1 0\nfinishmesh\nkeep\n"), 0);
  C3dObject* gone = document.Objects().At(0);
  document.Objects().RemoveAt(0, 1);
  DeleteElement(gone);
  // The plug-in hands the deleted mesh back and finishes without clearing the list itself.
  ASSERT_EQ(Import("usekept\nmaterial 1 255\nfinishmesh\n" + Spanning({0, 0, 0}, {1, 1, 1}) + "finish\n"), 0);
  EXPECT_EQ(Results("material"), (std::vector<std::string>{"19"}));
  EXPECT_EQ(Results("finishmesh"), (std::vector<std::string>{"0", "19", "0"}));
  ASSERT_EQ(document.Objects().Count(), 1u);
  ExpectNear(WorldPosition(*document.Objects().At(0)), C3dVector(0, 3, 0));
}

TEST_F(PluginImportTest, ObjectSlotsAnswerForTheTable) {
  ASSERT_EQ(
      Import("create tmsh\nnull\nmaterial 1 1\nfinishmesh\ntri 0 0 0 1 0 0 0 1 0\ncount\nitem 0\nitem 1\n"
             "item -1\ncreate tmsh\ndelete\ncount\ndelete\n"),
      0);
  EXPECT_EQ(Results("material"), (std::vector<std::string>{"8"}));
  EXPECT_EQ(Results("finishmesh"), (std::vector<std::string>{"8"}));
  EXPECT_EQ(Results("tri"), (std::vector<std::string>{"8"}));
  EXPECT_EQ(Results("item"), (std::vector<std::string>{"set", "0", "null", "10", "null", "10"}));
  EXPECT_EQ(Results("objects"), (std::vector<std::string>{"1", "1"}));
  // Deleting the null object answers 6.
  EXPECT_EQ(Results("delete"), (std::vector<std::string>{"0", "6"}));
  EXPECT_EQ(PlugImportCount(), 1);
}

TEST_F(PluginImportTest, ImportOutcomes) {
  struct Case {
    const char* what;
    std::string script;
    std::string extension;
    int32_t dialog;
    int32_t expected;
    bool called;
  };
  const std::string longName(300, 'n');
  const std::vector<Case> cases = {
      {"the plug-in's 20 is a cancel", "return 20\n", ".tmx", 0, TN_ERR_CANCELLED, true},
      {"other answers pass unchanged", "return 5\n", ".brv", 0, 5, true},
      {"an upper-case extension finds its format", "count\n", ".TMX", 0, 0, true},
      {"an extension no plug-in claims", "count\n", ".obj", 0, TN_ERR_WRONG_KIND, false},
      {"a cancelled dialog", "count\n", ".tmx", TN_ERR_CANCELLED, TN_ERR_CANCELLED, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(folder + "/importer.log");
    services.dialogResult = c.dialog;
    EXPECT_EQ(Import(c.script, c.extension), c.expected);
    const std::vector<int> messages = Messages("importer");
    EXPECT_EQ(std::count(messages.begin(), messages.end(), Plug_eImport), c.called ? 1 : 0);
  }
  EXPECT_EQ(services.paints, 4);  // every dialog that was not cancelled
}

TEST_F(PluginImportTest, APathTooLongForItsFieldIsRefusedWhole) {
  ASSERT_EQ(Load(".tno"), 0);
  // A legal name in a deep folder: a name the plug-in cannot be given, not a damaged file.
  services.chosenPath = temp.File(std::string(40, 'd') + "/" + std::string(230, 'n') + ".tmx");
  EXPECT_EQ(host.ImportObjectWithPlugin(), kResultBadName);
  const std::vector<int> messages = Messages("importer");
  EXPECT_EQ(std::count(messages.begin(), messages.end(), Plug_eImport), 0);
}

TEST_F(PluginImportTest, TheBlockCarriesThePathTwiceAndProgressReachesTheWindow) {
  services.progress = [](const char*, int32_t done, int32_t) { return done >= 5 ? TN_ERR_CANCELLED : 0; };
  services.texts[8] = "Reading ";
  EXPECT_EQ(Import("progress 1 10\nprogress 5 10\ncount\n"), TN_ERR_CANCELLED);
  EXPECT_EQ(Results("progress"), (std::vector<std::string>{"0", "24"}));
  EXPECT_TRUE(Results("count").empty());
  EXPECT_EQ(Results("path"),
            (std::vector<std::string>{services.chosenPath + " again " + services.chosenPath}));
  EXPECT_EQ(services.descriptions, (std::vector<std::string>{"Reading Text mesh"}));
  EXPECT_EQ(services.progressEnds, 1);
  // Outside the operation the slot answers 0 again.
  EXPECT_EQ(host.HostTable()->HostProgress("x", 5, 10), 0);
  // The dialog got the filter with the "All formats" pair.
  ASSERT_EQ(services.filters.size(), 1u);
  EXPECT_EQ(services.filters[0].rfind(std::string("All formats") + '\0', 0), 0u);
}

TEST_F(PluginImportTest, TheImportListEndsWithThePlugins) {
  ASSERT_EQ(Import("create tmsh\ncreate tmsh\n"), 0);
  EXPECT_EQ(PlugImportCount(), 2);
  host.FreePlugins();
  EXPECT_EQ(PlugImportCount(), 0);
}

TEST_F(PluginImportTest, AutoKeyKeysThePlacementAndExtendsTheDocument) {
  CTimeContext& clock = document.Clock();
  clock.autoKey = true;
  clock.SetDuration(1.0, false);
  clock.SetTime(4.0);
  ASSERT_EQ(Import("clear\n" + Spanning({0, 0, 0}, {1, 1, 1}) + "finish\n"), 0);
  C3dTriMeshType2* mesh = Mesh(0);
  ASSERT_NE(mesh, nullptr);
  CAnimTrack* position = mesh->Tracks().GetTrack(C3dObject::kParamPosition);
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(position->KeyCount(), 1);
  EXPECT_EQ(mesh->PendingTransform(), 0u);
  EXPECT_GE(clock.documentDuration, 4.0);
  EXPECT_EQ(services.addedKeys, 1);
}

}  // namespace
