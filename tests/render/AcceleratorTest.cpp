// The ray accelerators: the space-partition tree and the box list against brute force on random
// scenes, the mailbox that spares a second intersection, the tree's construction limits, and the
// filters of the shared object test for render, shadow and pick rays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "math/Random.h"
#include "objects/C3dGroupType.h"
#include "objects/C3dSphereLight.h"
#include "render/CBoxList.h"
#include "render/CBspNode.h"
#include "render/CBspTree.h"
#include "render/TracerObjectState.h"
#include "support/Placement.h"
#include "RenderTestScene.h"

namespace {

// A sphere that counts how often it solves for a ray (answers from its kept crossing are free).
class CountingSphere : public C3dSphere {
 public:
  bool FirstHit(CRay& ray) override {
    if (PendingSerial(ray) != ray.serial) {
      ++solves;
      if (lastSolved == ray.serial) ++repeats;
      lastSolved = ray.serial;
    }
    return C3dSphere::FirstHit(ray);
  }
  int solves = 0;
  int repeats = 0;
  uint64_t lastSolved = 0;
};

double Uniform(double lo, double hi) { return lo + (hi - lo) * QRand() / double(QRAND_MAX); }
C3dVector UniformPoint(double lo, double hi) {
  return C3dVector(Uniform(lo, hi), Uniform(lo, hi), Uniform(lo, hi));
}

bool Fill(CRayAccelerator& accel, RenderTestScene& scene) {
  if (!accel.Clear() || !accel.Reserve(uint32_t(scene.objects.size()))) return false;
  for (auto& o : scene.objects)
    if (!accel.Insert(o.get())) return false;
  return accel.Build();
}

// The nearest hit by testing every object over the whole ray.
bool BruteForce(RenderTestScene& scene, CRay& ray) {
  bool hit = false;
  for (auto& o : scene.objects)
    if (CRayAccelerator::TestObject(*o, ray)) hit = true;
  return hit;
}

// Spheres and turned boxes scattered over [-20, 20]^3, a plane below them when asked.
void RandomScene(RenderTestScene& scene, int count, bool plane) {
  for (int i = 0; i < count; ++i) {
    const C3dVector at = UniformPoint(-20.0, 20.0);
    if (QRand() & 1) {
      scene.AddSphere(at, Uniform(0.2, 3.0));
    } else {
      C3dObject* cube = scene.Adopt(C3dCube::Create());
      const C3dVector size(Uniform(0.1, 5.0), Uniform(0.1, 5.0), Uniform(0.1, 5.0));
      cube->Transform().SetLocalMatrix(
          Placement(Uniform(0.0, 3.0), UniformPoint(-1.0, 1.0) + C3dVector(0.0, 0.0, 1.5), size, at));
      cube->Transform().UpdateParams();
      cube->TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
    }
  }
  if (plane) scene.AddPlane(-22.0);
}

TEST(Accelerators, TreeAndListAgreeWithBruteForceOnRandomScenes) {
  struct Config {
    uint32_t depth, leaf;
  };
  const Config configs[] = {{5, 5}, {8, 3}, {10, 5}, {0, 0xFFFFFFFF}, {20, 1}};
  int hits = 0, rays = 0;
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    QSrand(seed);
    RenderTestScene scene;
    RandomScene(scene, 20 + 30 * int(seed), seed % 2 == 0);
    std::vector<std::unique_ptr<CRayAccelerator>> accels;
    for (const Config& c : configs) accels.push_back(std::make_unique<CBspTree>(c.depth, c.leaf));
    accels.push_back(std::make_unique<CBoxList>());
    for (auto& a : accels) ASSERT_TRUE(Fill(*a, scene));

    for (int i = 0; i < 400; ++i) {
      // Half the rays come from far outside, half start among the objects (never inside one:
      // the box list does not let a ray see an object it starts in).
      C3dVector from;
      bool inside = true;
      while (inside) {
        from = i % 2 ? UniformPoint(-60.0, 60.0) : UniformPoint(-21.0, 21.0);
        inside = false;
        for (auto& o : scene.objects)
          if (!o->IsUnbounded() && o->IsInside(from)) inside = true;
      }
      const C3dVector towards = UniformPoint(-20.0, 20.0);
      CRay brute = MakeRenderRay(from, towards - from);
      const bool expected = BruteForce(scene, brute);
      hits += expected;
      ++rays;
      for (size_t k = 0; k < accels.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " ray " << i << " accelerator " << k);
        CRay ray = MakeRenderRay(from, towards - from);
        ASSERT_EQ(accels[k]->Trace(ray), expected);
        if (!expected) continue;
        EXPECT_EQ(ray.hitObject, brute.hitObject);
        EXPECT_NEAR(ray.hitT, brute.hitT, 1e-9);
        EXPECT_EQ(ray.tMax, ray.hitT) << "the interval ends at the hit";
        EXPECT_EQ(ray.nearest, ray.hitT);
        EXPECT_EQ(ray.tMin, 0.0) << "the start is restored";
      }
    }
  }
  EXPECT_GT(hits, rays / 4) << "the scenes are dense enough to be hit";
  EXPECT_LT(hits, rays) << "and sparse enough to be missed";
}

TEST(Accelerators, EachObjectIsSolvedAtMostOncePerRay) {
  QSrand(7);
  RenderTestScene scene;
  std::vector<CountingSphere*> spheres;
  for (int i = 0; i < 300; ++i)
    spheres.push_back(scene.Place(scene.Adopt<CountingSphere>(NewElementWithDefaults<CountingSphere>()),
                                  UniformPoint(-20.0, 20.0), Uniform(0.5, 6.0)));
  CBspTree tree(10, 2);  // deep and fine, so that most spheres straddle splits
  ASSERT_TRUE(Fill(tree, scene));
  ASSERT_GT(tree.NodeCount(), 100u);
  for (int i = 0; i < 500; ++i) {
    const C3dVector from = UniformPoint(-60.0, 60.0);
    CRay ray = MakeRenderRay(from, UniformPoint(-20.0, 20.0) - from);
    tree.Trace(ray);
  }
  int solves = 0;
  for (CountingSphere* s : spheres) {
    EXPECT_EQ(s->repeats, 0);
    solves += s->solves;
  }
  EXPECT_GT(solves, 500) << "the rays did meet spheres";
}

TEST(Accelerators, TwoSpheresStraddlingTheFirstSplitAreSharedAndSolvedOnce) {
  RenderTestScene scene;
  auto* a = scene.Place(scene.Adopt<CountingSphere>(NewElementWithDefaults<CountingSphere>()),
                        C3dVector(-1, 0, 0), 2.0);
  auto* b = scene.Place(scene.Adopt<CountingSphere>(NewElementWithDefaults<CountingSphere>()),
                        C3dVector(1, 0, 0), 2.0);
  scene.AddCube(C3dVector(-10, -1, -1), C3dVector(-9, 1, 1));
  scene.AddCube(C3dVector(9, -1, -1), C3dVector(10, 1, 1));
  CBspTree tree(1, 1);
  ASSERT_TRUE(Fill(tree, scene));
  const CBspNode* root = tree.Root();
  ASSERT_FALSE(root->IsLeaf());
  EXPECT_EQ(tree.NodeCount(), 3u);
  EXPECT_EQ(root->References().Count(), 0u) << "an inner node keeps no references";
  for (const CBspNode* child : {root->Left(), root->Right()}) {
    ASSERT_EQ(child->References().Count(), 3u);
    std::vector<const C3dObject*> in;
    for (uint32_t i = 0; i < 3; ++i) in.push_back(tree.Bounded(child->References()[i]).object);
    EXPECT_NE(std::find(in.begin(), in.end(), a), in.end());
    EXPECT_NE(std::find(in.begin(), in.end(), b), in.end());
  }
  // Along the x axis through both: the ray crosses both leaves.
  CRay ray = MakeRenderRay(C3dVector(-20, 0.3, 0.2), C3dVector(1, 0, 0));
  ASSERT_TRUE(tree.Trace(ray));
  EXPECT_EQ(ray.hitObject, scene.objects[2].get());
  // Back from between the cubes: the nearer sphere wins, and neither is solved twice.
  CRay back = MakeRenderRay(C3dVector(8.5, 0.3, 0.2), C3dVector(-1, 0, 0));
  ASSERT_TRUE(tree.Trace(back));
  EXPECT_EQ(back.hitObject, b);
  EXPECT_LE(a->solves + b->solves, 4);
  EXPECT_EQ(a->repeats + b->repeats, 0);
}

TEST(Accelerators, EmptyScenesFindNothing) {
  RenderTestScene scene;
  CBspTree tree(CBspTree::kJobDepthLimit, CBspTree::kJobLeafLimit);
  CBoxList list;
  for (CRayAccelerator* a : {static_cast<CRayAccelerator*>(&tree), static_cast<CRayAccelerator*>(&list)}) {
    ASSERT_TRUE(a->IsValid());
    ASSERT_TRUE(Fill(*a, scene));
    CRay ray = MakeRenderRay(C3dVector(0, 0, 0), C3dVector(0.3, -1, 0.2));
    EXPECT_FALSE(a->Trace(ray));
    EXPECT_EQ(ray.hitObject, nullptr);
    EXPECT_EQ(ray.tMax, kInfinity);
  }
  EXPECT_EQ(tree.NodeCount(), 1u);
}

TEST(Accelerators, AFlatSceneWidensTheRootOnItsFlatAxis) {
  RenderTestScene scene;
  // Tiles 0.004 thick on y = 0.
  for (int i = 0; i < 12; ++i) scene.AddCube(C3dVector(i * 2.0, 0, 0), C3dVector(i * 2.0 + 1.0, 0.004, 1));
  CBspTree tree(CBspTree::kJobDepthLimit, CBspTree::kJobLeafLimit);
  ASSERT_TRUE(Fill(tree, scene));
  const C3dBox& box = tree.Root()->Box();
  EXPECT_NEAR(box.min.y, -0.00004 - 0.25, 1e-12);
  EXPECT_NEAR(box.max.y, 0.00404 + 0.25, 1e-12);
  EXPECT_NEAR(box.min.x, -0.01, 1e-12) << "other axes keep the entries' 1 % margins";
  EXPECT_NEAR(box.max.z, 1.01, 1e-12);
  EXPECT_GT(tree.NodeCount(), 1u);
  EXPECT_EQ(tree.DirtyFlags() & 1u, 0u) << "a built tree is clean";
  // A ray grazing the flat layer from above still lands on it.
  CRay ray = MakeRenderRay(C3dVector(6.5, 5, 0.5), C3dVector(0.001, -1, 0));
  ASSERT_TRUE(tree.Trace(ray));
  EXPECT_EQ(ray.hitObject, scene.objects[3].get());
  EXPECT_TRUE(tree.Clear());
  EXPECT_EQ(tree.DirtyFlags() & 1u, 1u);
  EXPECT_EQ(tree.NodeCount(), 1u);
}

TEST(Accelerators, APlaneIsTestedForEveryRayOutsideTheTree) {
  RenderTestScene scene;
  C3dObject* plane = scene.AddPlane(0.0);
  C3dObject* sphere = scene.AddSphere(C3dVector(0, 2, 0), 1.0);
  CBspTree tree(CBspTree::kJobDepthLimit, CBspTree::kJobLeafLimit);
  CBoxList list;
  for (CRayAccelerator* a : {static_cast<CRayAccelerator*>(&tree), static_cast<CRayAccelerator*>(&list)}) {
    ASSERT_TRUE(Fill(*a, scene));
    // Far from the sphere's box and from the plane's drawn square: only the plane is met.
    CRay far = MakeRenderRay(C3dVector(500, 10, 500), C3dVector(0, -1, 0));
    ASSERT_TRUE(a->Trace(far));
    EXPECT_EQ(far.hitObject, plane);
    EXPECT_NEAR(far.hitT, 10.0, 1e-9);
    CRay down = MakeRenderRay(C3dVector(0, 10, 0), C3dVector(0, -1, 0));
    ASSERT_TRUE(a->Trace(down));
    EXPECT_EQ(down.hitObject, sphere);
    EXPECT_NEAR(down.hitT, 7.0, 1e-9);
  }
  EXPECT_EQ(tree.UnboundedCount(), 1u);
  EXPECT_EQ(tree.BoundedCount(), 1u);
}

TEST(Accelerators, LeafLimitAboveEveryCountKeepsTheRootTheOnlyLeaf) {
  QSrand(3);
  RenderTestScene scene;
  RandomScene(scene, 50, false);
  CBspTree tree(0, 0xFFFFFFFF);
  ASSERT_TRUE(Fill(tree, scene));
  EXPECT_EQ(tree.NodeCount(), 1u);
  EXPECT_TRUE(tree.Root()->IsLeaf());
  EXPECT_EQ(tree.Root()->References().Count(), 50u);
  tree.SetLimits(5, 5);  // the job's limits on the same objects
  ASSERT_TRUE(Fill(tree, scene));
  EXPECT_GT(tree.NodeCount(), 1u);
  EXPECT_LE(tree.NodeCount(), 63u) << "depth 5 bounds the tree";
}

// Each partition quality a document may hold builds a bounded tree over a row of large spheres;
// a tree given no bound at all (no count of references falls under a leaf limit of 0) is refused
// at the node budget and keeps nothing it made.
TEST(Accelerators, EveryPartitionQualityAndNoLimitAtAllBuildABoundedTree) {
  RenderTestScene scene;
  for (int i = 0; i < 20; ++i) scene.AddSphere(C3dVector(i * 400.0, 0.0, 0.0), 300.0);
  struct Case {
    int32_t quality;
    uint32_t minNodes, maxNodes;
  };
  // Depth d allows 2^(d+1) - 1 nodes; a number that names no quality is taken as 1.
  const Case cases[] = {{0, 1u, 1u}, {1, 3u, 15u}, {2, 3u, 63u}, {-1, 3u, 15u}, {3, 3u, 15u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quality);
    const CBspTree::Limits limits = CBspTree::LimitsOfQuality(c.quality);
    CBspTree tree(limits.depth, limits.leaf);
    ASSERT_TRUE(Fill(tree, scene));
    EXPECT_GE(tree.NodeCount(), c.minNodes);
    EXPECT_LE(tree.NodeCount(), c.maxNodes);
  }
  CBspTree unbounded(0xFFFFFFFFu, 0);
  EXPECT_FALSE(Fill(unbounded, scene)) << "the build ran past the node budget";
  EXPECT_EQ(unbounded.NodeCount(), 1u) << "the refused build keeps only an empty root";
  EXPECT_EQ(unbounded.BoundedCount(), 0u);
  EXPECT_TRUE(unbounded.Root()->IsLeaf());
  // The cleared tree is fit for the next build with limits.
  unbounded.SetLimits(CBspTree::kJobDepthLimit, CBspTree::kJobLeafLimit);
  ASSERT_TRUE(Fill(unbounded, scene));
  CRay ray = MakeRenderRay(C3dVector(800.0, 0.0, -5000.0), C3dVector(0.0, 0.0, 1.0));
  EXPECT_TRUE(unbounded.Trace(ray));
}

// The leaves' ray loop reads copies of their entries: every leaf of a built tree must hold its
// references' entries in their order, bit for bit, and inner nodes none; a tree filled but not
// built reads the entries through its references and finds the same hits.
void ExpectLeafCopies(const CBspTree& tree, const CBspNode* node, uint32_t& leaves) {
  if (!node->IsLeaf()) {
    EXPECT_EQ(node->LeafEntries().Count(), 0u);
    ExpectLeafCopies(tree, node->Left(), leaves);
    ExpectLeafCopies(tree, node->Right(), leaves);
    return;
  }
  ++leaves;
  const CDynArray<uint32_t>& refs = node->References();
  ASSERT_EQ(node->LeafEntries().Count(), refs.Count());
  for (uint32_t i = 0; i < refs.Count(); ++i) {
    const CAccelEntry& copy = node->LeafEntries()[i];
    const CAccelEntry& entry = tree.Bounded(refs[i]);
    EXPECT_EQ(copy.object, entry.object);
    EXPECT_EQ(std::memcmp(&copy.box, &entry.box, sizeof(C3dBox)), 0);
  }
}

TEST(Accelerators, LeavesHoldCopiesOfTheirEntriesInReferenceOrder) {
  QSrand(11);
  RenderTestScene scene;
  RandomScene(scene, 60, false);
  CBspTree tree(CBspTree::kJobDepthLimit, CBspTree::kJobLeafLimit);
  ASSERT_TRUE(Fill(tree, scene));
  uint32_t leaves = 0;
  ExpectLeafCopies(tree, tree.Root(), leaves);
  EXPECT_GT(leaves, 8u);

  // The same objects inserted into a fresh tree that is never built: its root leaf has no copies.
  CBspTree unbuilt(CBspTree::kJobDepthLimit, CBspTree::kJobLeafLimit);
  ASSERT_TRUE(unbuilt.Reserve(uint32_t(scene.objects.size())));
  for (auto& o : scene.objects) ASSERT_TRUE(unbuilt.Insert(o.get()));
  EXPECT_EQ(unbuilt.Root()->LeafEntries().Count(), 0u);
  int hits = 0;
  for (int i = 0; i < 300; ++i) {
    const C3dVector from = UniformPoint(-30, 30);
    const C3dVector along = UniformPoint(-1, 1);
    CRay a = MakeRenderRay(from, along), b = MakeRenderRay(from, along);
    const bool hitA = tree.Trace(a), hitB = unbuilt.Trace(b);
    ASSERT_EQ(hitA, hitB) << "ray " << i;
    if (!hitA) continue;
    EXPECT_EQ(a.hitObject, b.hitObject) << "ray " << i;
    EXPECT_EQ(a.hitT, b.hitT) << "ray " << i;
    ++hits;
  }
  EXPECT_GT(hits, 30);
}

// An entry answers the object test's questions about the object's class once, when it is made:
// its answers must be the class's, and its test the object's own test for every kind of ray.
TEST(Accelerators, AnEntryAnswersForItsObjectsClass) {
  RenderTestScene scene;
  C3dObject* sphere = scene.Place(scene.Adopt(C3dSphere::Create()), C3dVector(0, 0, 5), 1.0);
  C3dObject* light = scene.Place(scene.Adopt(C3dSphereLight::Create()), C3dVector(0, 0, 5), 1.0);
  light->SetRenderFlags(C3dLight::kRenderVisibleLight, true);
  C3dObject* group = scene.Adopt(C3dGroupType::Create());
  const struct {
    const char* what;
    C3dObject* object;
    bool light, group;
  } cases[] = {
      {"a sphere", sphere, false, false},
      {"a visible light", light, true, false},
      {"a group", group, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CAccelEntry entry = CAccelEntry::Make(c.object, c.object->QueryWorldBounds());
    EXPECT_EQ(entry.object, c.object);
    EXPECT_EQ(entry.light != 0, c.light);
    EXPECT_EQ(entry.group != 0, c.group);
    for (bool shadow : {false, true}) {
      CRay byObject = MakeRenderRay(C3dVector(0.2, 0.1, -5), C3dVector(0, 0, 1));
      CRay byEntry = MakeRenderRay(C3dVector(0.2, 0.1, -5), C3dVector(0, 0, 1));
      byObject.shadow = byEntry.shadow = shadow ? 1 : 0;
      const bool hit = CRayAccelerator::TestObject(*c.object, byObject);
      EXPECT_EQ(CRayAccelerator::TestEntry(entry, byEntry), hit) << (shadow ? "shadow ray" : "camera ray");
      EXPECT_EQ(byEntry.hitT, byObject.hitT);
      EXPECT_EQ(byEntry.wantsSurfaceParameters, byObject.wantsSurfaceParameters);
    }
  }
}

TEST(Accelerators, GroupsGoToTheBackOfALeafOthersToTheFront) {
  RenderTestScene scene;
  C3dObject* left = scene.AddCube(C3dVector(-4, -1, -1), C3dVector(-3.5, 1, 1));
  C3dObject* group = scene.Adopt(C3dGroupType::Create());  // no members: its box is the point 0
  C3dObject* right = scene.AddCube(C3dVector(2, -1, -1), C3dVector(3, 1, 1));
  C3dObject* after = scene.AddCube(C3dVector(1, -1, -1), C3dVector(2.5, 1, 1));
  CBspTree tree(1, 1);
  ASSERT_TRUE(Fill(tree, scene));
  ASSERT_FALSE(tree.Root()->IsLeaf());
  // The split lies near x = -0.5: the group and both cubes on the right fall to the right.
  const CDynArray<uint32_t>& refs = tree.Root()->Right()->References();
  ASSERT_EQ(refs.Count(), 3u);
  EXPECT_EQ(tree.Bounded(refs[0]).object, after) << "later objects go in front";
  EXPECT_EQ(tree.Bounded(refs[1]).object, right);
  EXPECT_EQ(tree.Bounded(refs[2]).object, group) << "groups stay at the back";
  ASSERT_EQ(tree.Root()->Left()->References().Count(), 1u);
  EXPECT_EQ(tree.Bounded(tree.Root()->Left()->References()[0]).object, left);
}

TEST(Accelerators, VisibleLightsMeetCameraRaysButNeverShadowRays) {
  RenderTestScene scene;
  C3dObject* light = scene.Place(scene.Adopt(C3dSphereLight::Create()), C3dVector(0, 0, 0), 1.0);
  struct Case {
    const char* what;
    bool visible, shadow, hit;
  };
  const Case cases[] = {
      {"visible light, camera ray", true, false, true},
      {"visible light, shadow ray", true, true, false},
      {"unmarked light, camera ray", false, false, false},
      {"unmarked light, shadow ray", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    light->SetRenderFlags(C3dLight::kRenderVisibleLight, c.visible);
    CBspTree tree(CBspTree::kJobDepthLimit, CBspTree::kJobLeafLimit);
    CBoxList list;
    for (CRayAccelerator* a : {static_cast<CRayAccelerator*>(&tree), static_cast<CRayAccelerator*>(&list)}) {
      ASSERT_TRUE(Fill(*a, scene));
      CRay ray = MakeRenderRay(C3dVector(0, 0, -5), C3dVector(0, 0, 1));
      ray.shadow = c.shadow;
      EXPECT_EQ(a->Trace(ray), c.hit);
    }
  }
}

TEST(Accelerators, TheBoxListDoesNotSeeAClosedObjectARayStartsIn) {
  RenderTestScene scene;
  C3dObject* sphere = scene.AddSphere(C3dVector(0, 0, 0), 2.0);
  C3dObject* plane = scene.AddPlane(-5.0);
  CBoxList list;
  ASSERT_TRUE(Fill(list, scene));
  CRay out = MakeRenderRay(C3dVector(0, 0, 0), C3dVector(0, -1, 0));
  ASSERT_TRUE(list.Trace(out));
  EXPECT_EQ(out.hitObject, plane) << "the sphere around the start is passed";
  CRay in = MakeRenderRay(C3dVector(0, 10, 0), C3dVector(0, -1, 0));
  ASSERT_TRUE(list.Trace(in));
  EXPECT_EQ(in.hitObject, sphere);
  // The tree has no such rule: it finds the sphere's inside wall.
  CBspTree tree(CBspTree::kJobDepthLimit, CBspTree::kJobLeafLimit);
  ASSERT_TRUE(Fill(tree, scene));
  CRay treeOut = MakeRenderRay(C3dVector(0, 0, 0), C3dVector(0, -1, 0));
  ASSERT_TRUE(tree.Trace(treeOut));
  EXPECT_EQ(treeOut.hitObject, sphere);
  EXPECT_NEAR(treeOut.hitT, 2.0, 1e-9);
}

// Which render flags keep an object from which rays, in both accelerators.
TEST(Accelerators, RenderFlagsFilterRenderAndPickRays) {
  struct Case {
    const char* what;
    uint32_t flags;
    bool inTree;  // inserted into the space-partition tree
    bool render, pick;
  };
  const Case cases[] = {
      {"plain", 0, true, true, true},
      {"hidden", 0x1, false, false, true},
      {"left out of rendering", 0x400000, false, false, true},
      {"drawn through its boolean group", 0x10000000, false, false, true},
      {"locked", 0x2, true, true, false},
      {"not pickable", 0x8000000, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RenderTestScene scene;
    C3dObject* cube = scene.AddCube(C3dVector(-1, -1, -1), C3dVector(1, 1, 1));
    cube->SetRenderFlags(c.flags, true);
    CBspTree tree(CBspTree::kJobDepthLimit, CBspTree::kJobLeafLimit);
    CBoxList list;
    ASSERT_TRUE(Fill(tree, scene));
    ASSERT_TRUE(Fill(list, scene));
    EXPECT_EQ(tree.BoundedCount(), c.inTree ? 1u : 0u);
    EXPECT_EQ(list.Count(), 1u) << "the box list keeps every object";
    for (bool pick : {false, true}) {
      CRay ray = MakeRenderRay(C3dVector(0, 0, -5), C3dVector(0, 0, 1));
      ray.pick = pick;
      EXPECT_EQ(list.Trace(ray), pick ? c.pick : c.render) << (pick ? "pick" : "render");
      if (!pick) {
        CRay treeRay = MakeRenderRay(C3dVector(0, 0, -5), C3dVector(0, 0, 1));
        EXPECT_EQ(tree.Trace(treeRay), c.render && c.inTree);
      }
    }
  }
}

TEST(Accelerators, PickRaysSeeSelectedOrUnselectedObjectsAsAsked) {
  RenderTestScene scene;
  C3dObject* front = scene.AddCube(C3dVector(-1, -1, -1), C3dVector(1, 1, 1));
  C3dObject* back = scene.AddCube(C3dVector(-1, -1, 4), C3dVector(1, 1, 6));
  back->Select();
  CBoxList list;
  ASSERT_TRUE(Fill(list, scene));
  const struct {
    uint8_t selectedOnly, unselectedOnly;
    C3dObject* expected;
  } cases[] = {{0, 0, front}, {1, 0, back}, {0, 1, front}};
  for (const auto& c : cases) {
    CRay ray = MakeRenderRay(C3dVector(0, 0, -5), C3dVector(0, 0, 1));
    ray.pick = 1;
    ray.pickSelectedOnly = c.selectedOnly;
    ray.pickUnselectedOnly = c.unselectedOnly;
    ASSERT_TRUE(list.Trace(ray));
    EXPECT_EQ(ray.hitObject, c.expected);
  }
}

TEST(Accelerators, AnObjectWhoseMailboxHoldsTheRayIsNotTested) {
  RenderTestScene scene;
  C3dObject* cube = scene.AddCube(C3dVector(-1, -1, -1), C3dVector(1, 1, 1));
  CRay ray = MakeRenderRay(C3dVector(0, 0, -5), C3dVector(0, 0, 1));
  RayMailbox(*cube, ray) = ray.serial;
  EXPECT_FALSE(CRayAccelerator::TestObject(*cube, ray));
  CRay next = MakeRenderRay(C3dVector(0, 0, -5), C3dVector(0, 0, 1));
  ASSERT_TRUE(CRayAccelerator::TestObject(*cube, next));
  EXPECT_EQ(next.tMax, 4.0);
  EXPECT_EQ(next.nearest, 4.0);
  EXPECT_EQ(next.limit, 4.0);
}

TEST(Accelerators, BoxTestOffStillFindsTheSameHits) {
  QSrand(11);
  RenderTestScene scene;
  RandomScene(scene, 40, true);
  CBspTree tree(CBspTree::kJobDepthLimit, CBspTree::kJobLeafLimit);
  CBoxList list;
  ASSERT_TRUE(Fill(tree, scene));
  ASSERT_TRUE(Fill(list, scene));
  tree.SetBoxTest(0);
  list.SetBoxTest(0);
  for (int i = 0; i < 100; ++i) {
    const C3dVector from = UniformPoint(-60.0, 60.0) + C3dVector(0.0, 100.0, 0.0);
    const C3dVector to = UniformPoint(-20.0, 20.0);
    CRay brute = MakeRenderRay(from, to - from);
    const bool expected = BruteForce(scene, brute);
    for (CRayAccelerator* a : {static_cast<CRayAccelerator*>(&tree), static_cast<CRayAccelerator*>(&list)}) {
      CRay ray = MakeRenderRay(from, to - from);
      ASSERT_EQ(a->Trace(ray), expected);
      if (expected) {
        EXPECT_EQ(ray.hitObject, brute.hitObject);
      }
    }
  }
}

}  // namespace
