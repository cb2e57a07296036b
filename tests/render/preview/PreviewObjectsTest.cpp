#include <gtest/gtest.h>

#include <memory>

#include "PreviewSceneFixture.h"
#include "objects/C3dCube.h"
#include "objects/C3dGroupType.h"
#include "objects/GroupOperations.h"
#include "objects/C3dSlab.h"
#include "objects/C3dSphereLight.h"
#include "objects/C3dSunLight.h"
#include "objects/C3dTorusType.h"
#include "quorl/CAppl.h"
#include "render/CBspTree.h"
#include "scene/CElementTable.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/C3dLight.h"

using namespace preview_test;

namespace {

constexpr int32_t kObjectsWidth = 32;
constexpr int32_t kObjectsHeight = 24;

// A document with one object table whose selection the scene reads.
struct Document {
  ~Document() {
    for (auto& o : owned) o.reset();
  }
  C3dObject* Add(C3dObject* object, bool selected) {
    owned.emplace_back(object);
    if (selected) object->SetFlags(C3dObject::kSelected, true);
    objects.Append(object, 1);
    return object;
  }
  CObjectTable objects;
  CPreviewDocument links;
  std::vector<std::unique_ptr<C3dObject>> owned;
};

struct Built {
  explicit Built(Document* document = nullptr) {
    if (document) {
      document->links.objects = &document->objects;
      scene.SetDocument(&document->links);
    }
    EXPECT_EQ(scene.Build(kObjectsWidth, kObjectsHeight, true, true, CPreviewScene::kCurrent), kResultOK);
    EXPECT_EQ(scene.Render(nullptr, QRect{0, 0, kObjectsWidth, kObjectsHeight}), kResultOK);
  }
  CAppl appl;
  CPreviewScene scene;
};

C3dLight* NewPointLight() {
  auto* light = static_cast<C3dLight*>(C3dSphereLight::Create());
  light->SetColor(CRGBColor(1.0f, 1.0f, 1.0f));
  light->SetIntensity(1.0);
  light->SetRenderFlags(C3dLight::kRenderIsLight | 0x800, true);
  return light;
}

}  // namespace

TEST(PreviewObjects, BuildGivesTheGroundTheSunAndTheSphereOfAnEmptySelection) {
  Built built;
  CPreviewScene& scene = built.scene;
  ASSERT_NE(scene.Ground(), nullptr);
  EXPECT_EQ(scene.Objects().At(0), scene.Ground());
  EXPECT_EQ(scene.Objects().At(1), scene.ShownObject());
  EXPECT_EQ(scene.ShownObject()->GetKind(), MakeFourCC("sphr"));
  EXPECT_EQ(scene.Ground()->Material(), scene.GroundMaterial());
  ASSERT_EQ(scene.Lights().Count(), 1u);
  EXPECT_EQ(scene.Lights().At(0), scene.Sun());
  const uint32_t sunFlags = 0x100u | 0x400u | 0x1u | 0x400000u;
  EXPECT_EQ(scene.Sun()->RenderFlags() & sunFlags, sunFlags);
  EXPECT_EQ(scene.SkyInUse(), scene.OwnSky());
  EXPECT_TRUE(scene.OwnSkyAndSun());
  EXPECT_TRUE(scene.NeutralGround());
  EXPECT_FALSE(scene.CloseUp());
  EXPECT_EQ(scene.CurrentCode(), CPreviewScene::kCurrent);
  EXPECT_TRUE(scene.MenuItemChecked(CPreviewScene::kCurrent));
  EXPECT_FALSE(scene.MenuItemChecked(CPreviewScene::kBox));
  // The camera looks at the shown object from its start point.
  const C3dVector& eye = scene.Renderer().Eye();
  EXPECT_NEAR(std::sqrt(eye.x * eye.x + eye.z * eye.z), 4.596194077713, 1e-6);
  EXPECT_NEAR(eye.y, 1.25, 1e-9);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(PixelOf(scene, C3dVector(0.0, 1.25, 0.0), x, y));
  EXPECT_EQ(x, kObjectsWidth / 2);
  EXPECT_EQ(y, kObjectsHeight / 2);

  CPreviewScene unbuilt;
  EXPECT_EQ(unbuilt.Build(0, 10, true, true, CPreviewScene::kSphere), kResultNotHandled);
}

TEST(PreviewObjects, ChoosingTheShownShapeAgainKeepsTheFrame) {
  Built built;
  CPreviewScene& scene = built.scene;
  ASSERT_EQ(scene.ChooseMenuCode(CPreviewScene::kBox), kResultOK);
  C3dObject* box = scene.ShownObject();
  EXPECT_EQ(box->GetKind(), C3dCube::kKind);
  EXPECT_TRUE(scene.Renderer().Pending());
  ASSERT_EQ(scene.Render(nullptr, QRect{0, 0, kObjectsWidth, kObjectsHeight}), kResultOK);
  EXPECT_EQ(scene.SetPreviewObject(CPreviewScene::kBox, nullptr), kResultOK);
  EXPECT_FALSE(scene.Renderer().Pending());
  // Shapes are cached: the sphere comes back as the same object, still wearing its material.
  C3dObject* sphere = nullptr;
  ASSERT_EQ(scene.ChooseMenuCode(CPreviewScene::kSphere), kResultOK);
  sphere = scene.ShownObject();
  ASSERT_EQ(scene.ChooseMenuCode(CPreviewScene::kTorus), kResultOK);
  EXPECT_EQ(scene.ShownObject()->GetKind(), C3dTorusType::kKind);
  ASSERT_EQ(scene.ChooseMenuCode(CPreviewScene::kSphere), kResultOK);
  EXPECT_EQ(scene.ShownObject(), sphere);
  EXPECT_EQ(scene.Objects().Count(), 2u);
}

TEST(PreviewObjects, TheShownMaterialMovesWithTheShapeAndTheGroundStaysNeutral) {
  Built built;
  CPreviewScene& scene = built.scene;
  C3dBaseMaterial* red = Matte(0.9f, 0.1f, 0.1f);
  scene.SetMaterial(red);
  ASSERT_EQ(scene.ChooseMenuCode(CPreviewScene::kCone), kResultOK);
  EXPECT_EQ(scene.ShownObject()->Material(), red);
  EXPECT_EQ(scene.Ground()->Material(), scene.GroundMaterial());
  // Without the neutral ground the ground wears the shown material too.
  ASSERT_EQ(scene.ChooseMenuCode(CPreviewScene::kNeutralGround), kResultOK);
  EXPECT_FALSE(scene.NeutralGround());
  EXPECT_FALSE(scene.MenuItemChecked(CPreviewScene::kNeutralGround));
  EXPECT_EQ(scene.Ground()->Material(), red);
  ASSERT_EQ(scene.ChooseMenuCode(CPreviewScene::kNeutralGround), kResultOK);
  EXPECT_EQ(scene.Ground()->Material(), scene.GroundMaterial());
  // 'pgro' shows the ground itself in the material of the previous shape.
  ASSERT_EQ(scene.ChooseMenuCode(CPreviewScene::kGround), kResultOK);
  EXPECT_EQ(scene.ShownObject(), scene.Ground());
  EXPECT_EQ(scene.Ground()->Material(), red);
  EXPECT_EQ(scene.Objects().Count(), 1u);
  // Freed shapes are made again on demand, without the old ones left in the job.
  scene.FreeCachedObjects();
  EXPECT_EQ(scene.ShownObject(), nullptr);
  EXPECT_EQ(scene.Ground()->Material(), scene.GroundMaterial());
  EXPECT_EQ(scene.Objects().Count(), 1u);
  ASSERT_EQ(scene.ChooseMenuCode(CPreviewScene::kCone), kResultOK);
  EXPECT_EQ(scene.Objects().Count(), 2u);
  EXPECT_EQ(scene.Render(nullptr, QRect{0, 0, kObjectsWidth, kObjectsHeight}), kResultOK);
}

TEST(PreviewObjects, SelectedObjectsChooseTheirShapeOrACopy) {
  Document document;
  C3dObject* cube = document.Add(C3dCube::Create(), true);
  Built built(&document);
  CPreviewScene& scene = built.scene;
  EXPECT_EQ(scene.ShownObject()->GetKind(), C3dCube::kKind);
  EXPECT_NE(scene.ShownObject(), cube);  // the cached cube, not the document's
  EXPECT_EQ(scene.Clone(), nullptr);

  // A kind without a preview shape is copied, and the copy is kept for the same kind.
  cube->SetFlags(C3dObject::kSelected, false);
  C3dObject* slab = document.Add(C3dSlab::Create(), true);
  ASSERT_EQ(scene.ChooseMenuCode(CPreviewScene::kCurrent), kResultOK);
  C3dObject* copy = scene.Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetKind(), C3dSlab::kKind);
  EXPECT_EQ(scene.ShownObject(), copy);
  EXPECT_EQ(scene.Objects().At(1), copy);
  ASSERT_EQ(scene.ChooseMenuCode(CPreviewScene::kCurrent), kResultOK);
  EXPECT_EQ(scene.Clone(), copy);
  slab->SetFlags(C3dObject::kSelected, false);

  C3dLight* light = NewPointLight();
  document.Add(light, true);

  // A light is copied afresh each time and lights the scene as the second light; any shape
  // afterwards removes it again.
  ASSERT_EQ(scene.ChooseMenuCode(CPreviewScene::kCurrent), kResultOK);
  ASSERT_EQ(scene.Lights().Count(), 2u);
  C3dObject* lightCopy = scene.Lights().At(1);
  EXPECT_EQ(lightCopy, scene.Clone());
  EXPECT_EQ(lightCopy->RenderFlags() & 0x800u, 0x800u);  // copied from the light
  C3dVector at;
  lightCopy->GetWorldPosition(at);
  EXPECT_NEAR(at.y, 2.0, 1e-9);
  ASSERT_EQ(scene.SetPreviewObject(CPreviewScene::kLight, light), kResultOK);
  EXPECT_EQ(scene.Lights().Count(), 2u);
  ASSERT_EQ(scene.ChooseMenuCode(CPreviewScene::kBox), kResultOK);
  EXPECT_EQ(scene.Lights().Count(), 1u);
  ASSERT_EQ(scene.SetPreviewObject(CPreviewScene::kLight, light), kResultOK);
  ASSERT_EQ(scene.ChooseMenuCode(CPreviewScene::kGround), kResultOK);
  EXPECT_EQ(scene.Lights().Count(), 1u);
  EXPECT_EQ(scene.Render(nullptr, QRect{0, 0, kObjectsWidth, kObjectsHeight}), kResultOK);
  // 'pcur' with nothing selected shows the sphere.
  light->SetFlags(C3dObject::kSelected, false);
  ASSERT_EQ(scene.ChooseMenuCode(CPreviewScene::kCurrent), kResultOK);
  EXPECT_EQ(scene.ShownObject()->GetKind(), MakeFourCC("sphr"));
}

// A document's object shown as it stands is a copy of the scene's own, with copies of its group's
// members: the material the preview gives it stays off the document's object, and once the
// document deleted its object the scene still changes what it shows and renders. (Reading the
// deleted object is what AddressSanitizer reports.)
TEST(PreviewObjects, ADocumentsObjectShowsAsTheScenesOwnCopy) {
  auto document = std::make_unique<Document>();
  C3dObject* group = document->Add(C3dGroupType::Create(), true);
  C3dObject* cube = document->Add(C3dCube::Create(), false);
  C3dObject* slab = document->Add(C3dSlab::Create(), false);
  C3dBaseMaterial* own = Matte(0.2f, 0.3f, 0.4f);
  cube->SetMaterial(own);
  for (C3dObject* member : {cube, slab})
    ASSERT_EQ(AttachGroupMember(*static_cast<C3dGroupType*>(group), *member), kResultOK);
  group->SetWorldPosition(C3dVector(0.5, 1.0, 0.0));
  Built built(document.get());
  CPreviewScene& scene = built.scene;

  ASSERT_EQ(scene.ShowCopyOf(group), kResultOK);
  C3dObject* copy = scene.ShownObject();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, group);
  EXPECT_TRUE(copy->IsGroup());
  ASSERT_EQ(copy->ChildCount(), 2u);
  EXPECT_EQ(copy->Child(0)->GetKind(), C3dCube::kKind);
  C3dVector at, copyAt;
  cube->GetWorldPosition(at);
  copy->Child(0)->GetWorldPosition(copyAt);
  EXPECT_NEAR((at - copyAt).LengthSq(), 0.0, 1e-12) << "the copy stands where the object stands";
  ASSERT_EQ(scene.Objects().Count(), 4u) << "the ground, the copy and its two members";
  for (uint32_t i = 0; i < scene.Objects().Count(); ++i)
    for (C3dObject* original : {group, cube, slab}) EXPECT_NE(scene.Objects().At(i), original) << i;

  C3dBaseMaterial* red = Matte(0.9f, 0.1f, 0.1f);
  scene.SetMaterial(red);
  EXPECT_EQ(cube->Material(), own) << "the preview's material reached the document's object";
  ASSERT_EQ(scene.Render(nullptr, QRect{0, 0, kObjectsWidth, kObjectsHeight}), kResultOK);

  document.reset();
  ASSERT_EQ(scene.ChooseMenuCode(CPreviewScene::kSphere), kResultOK);
  EXPECT_EQ(scene.ShownObject()->GetKind(), MakeFourCC("sphr"));
  EXPECT_EQ(scene.ShownObject()->Material(), red);
  EXPECT_EQ(scene.Objects().Count(), 2u) << "the copy went with the sphere shown";
  EXPECT_EQ(scene.Render(nullptr, QRect{0, 0, kObjectsWidth, kObjectsHeight}), kResultOK);
  EXPECT_EQ(scene.ShowCopyOf(nullptr), kResultOK);
  EXPECT_EQ(scene.ShownObject(), nullptr);
  EXPECT_EQ(scene.Objects().Count(), 1u);
}

// The scene's copies of a document's objects follow no target of the document: the document
// lists its objects' trackers (a deleted object's undo keeps them to track it again), and a copy
// the scene has since freed must not be among them.
TEST(PreviewObjects, CopiesOfTheDocumentsObjectsTrackNothingOfTheDocument) {
  struct Case {
    const char* what;
    FourCC code;  // 'pcur' or 'plit' through SetPreviewObject; 0: ShowCopyOf
    bool light;
  };
  const Case cases[] = {
      {"a copy shown as it stands", 0, false},
      {"the copy of the current object", CPreviewScene::kCurrent, false},
      {"the copy of a light", CPreviewScene::kLight, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Document document;
    C3dObject* target = document.Add(C3dCube::Create(), false);
    C3dObject* tracker = document.Add(c.light ? NewPointLight() : C3dSlab::Create(), false);
    ASSERT_EQ(tracker->SetTrackTarget(target), kResultOK);
    Built built(&document);
    CPreviewScene& scene = built.scene;
    if (c.code == 0)
      ASSERT_EQ(scene.ShowCopyOf(tracker), kResultOK);
    else
      ASSERT_EQ(scene.SetPreviewObject(c.code, tracker), kResultOK);
    ASSERT_NE(c.light ? scene.Clone() : scene.ShownObject(), tracker);
    EXPECT_EQ(target->TrackerCount(), 1u) << "the target lists a copy of the scene as its tracker";
    EXPECT_EQ(target->Tracker(0), tracker);
  }
}

namespace {

// What the scene deletes when it frees its shapes or replaces its copy must be gone from the job
// before a frame readies it: every entry of the tree a frame traces is an object the scene still
// lists, carrying that object's trace index. (Reading a deleted object there is what
// AddressSanitizer reports.)
struct DroppedObjectCase {
  const char* what;
  void (*steps)(CPreviewScene& scene, C3dObject* slab, C3dObject* cube, C3dObject* light);
};

bool ListedInPreview(const CObjectTable& table, const C3dObject* object) {
  for (uint32_t i = 0; i < table.Count(); ++i)
    if (table.At(i) == object) return true;
  return false;
}

void ExpectTreeHoldsOnlyListedObjects(CPreviewScene& scene) {
  const auto* tree = dynamic_cast<const CBspTree*>(scene.Job().Accelerator());
  ASSERT_NE(tree, nullptr);
  ASSERT_GT(tree->BoundedCount() + tree->UnboundedCount(), 0u) << "the ground at least";
  for (bool bounded : {true, false}) {
    const uint32_t count = bounded ? tree->BoundedCount() : tree->UnboundedCount();
    for (uint32_t i = 0; i < count; ++i) {
      const CAccelEntry& entry = bounded ? tree->Bounded(i) : tree->Unbounded(i);
      ASSERT_TRUE(ListedInPreview(scene.Objects(), entry.object) ||
                  ListedInPreview(scene.Lights(), entry.object));
      EXPECT_NE(entry.traceIndex, C3dObject::kNoTraceIndex);
      EXPECT_EQ(entry.traceIndex, entry.object->TraceIndex());
    }
  }
}

}  // namespace

TEST(PreviewObjects, NoFrameTracesAnObjectTheSceneDeleted) {
  const DroppedObjectCase cases[] = {
      {"the cached shapes freed",
       [](CPreviewScene& scene, C3dObject*, C3dObject*, C3dObject*) {
         ASSERT_EQ(scene.ChooseMenuCode(CPreviewScene::kCone), kResultOK);
         scene.FreeCachedObjects();
       }},
      {"the shown copy freed",
       [](CPreviewScene& scene, C3dObject* slab, C3dObject*, C3dObject*) {
         ASSERT_EQ(scene.SetPreviewObject(CPreviewScene::kCurrent, slab), kResultOK);
         scene.FreeCachedObjects();
       }},
      {"the copy replaced by one of another kind",
       [](CPreviewScene& scene, C3dObject* slab, C3dObject* cube, C3dObject*) {
         ASSERT_EQ(scene.SetPreviewObject(CPreviewScene::kCurrent, slab), kResultOK);
         ASSERT_EQ(scene.SetPreviewObject(CPreviewScene::kCurrent, cube), kResultOK);
       }},
      {"a light copied afresh",
       [](CPreviewScene& scene, C3dObject*, C3dObject*, C3dObject* light) {
         ASSERT_EQ(scene.SetPreviewObject(CPreviewScene::kLight, light), kResultOK);
         ASSERT_EQ(scene.SetPreviewObject(CPreviewScene::kLight, light), kResultOK);
       }},
  };
  for (const DroppedObjectCase& c : cases) {
    SCOPED_TRACE(c.what);
    Document document;
    C3dObject* slab = document.Add(C3dSlab::Create(), false);
    C3dObject* cube = document.Add(C3dCube::Create(), false);
    C3dObject* light = document.Add(NewPointLight(), false);
    Built built(&document);
    CPreviewScene& scene = built.scene;
    c.steps(scene, slab, cube, light);
    ExpectTreeHoldsOnlyListedObjects(scene);
    ASSERT_EQ(scene.ChooseMenuCode(CPreviewScene::kBox), kResultOK);
    ASSERT_EQ(scene.Render(nullptr, QRect{0, 0, kObjectsWidth, kObjectsHeight}), kResultOK);
    ExpectTreeHoldsOnlyListedObjects(scene);
  }
}

TEST(PreviewObjects, CreateSunLightMakesASunWithDefaultsAndAddsItToAGivenTable) {
  C3dSunLight* sun = nullptr;
  ASSERT_EQ(CreateSunLight(sun, nullptr), kResultOK);
  ASSERT_NE(sun, nullptr);
  const std::unique_ptr<C3dObject> owned(sun);
  EXPECT_EQ(sun->GetKind(), C3dSunLight::kKind);
  EXPECT_EQ(sun->OwningTable(), nullptr);
  CElementTable table;
  C3dSunLight* listed = nullptr;
  ASSERT_EQ(CreateSunLight(listed, &table), kResultOK);
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->OwningTable(), &table);
  EXPECT_EQ(table.Count(), 1u);
}
