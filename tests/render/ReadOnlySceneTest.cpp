// A render leaves the scene as it found it: every byte of every object it traces (spheres, a
// plane, a boolean group and its members, a height field, a mesh and its ray tables, the sun) is
// the same after a whole picture as before, so that workers can trace one scene side by side; the
// pass's one hold of the scene's blocks covers every object the workers meet.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchScenes.h"
#include "objects/C3dCube.h"
#include "objects/C3dGroupType.h"
#include "objects/C3dSunLight.h"
#include "objects/GroupOperations.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "quorl/CAppl.h"
#include "quorl/CHolder.h"
#include "quorl/CImage.h"
#include "quorl/CSpoolMem.h"
#include "render/CRenderWorkers.h"
#include "terrain/C3dHeightField.h"

using namespace bench_scenes;

namespace {

// The bytes of one piece of the scene, and what it is.
struct Region {
  std::string what;
  const void* at;
  size_t size;
};

std::vector<std::vector<unsigned char>> Snapshot(const std::vector<Region>& regions) {
  std::vector<std::vector<unsigned char>> bytes;
  for (const Region& r : regions) {
    const auto* p = static_cast<const unsigned char*>(r.at);
    bytes.emplace_back(p, p + r.size);
  }
  return bytes;
}

class ReadOnlyScene : public ::testing::Test {
 protected:
  template <class T>
  T* Track(T* object, const char* what) {
    regions.push_back({what, object, sizeof(T)});
    return object;
  }
  void Place(C3dObject& object, const C3dVector& at, double size) {
    C3dMatrix m;
    m.SetIdentity();
    m.Scale(size, size, size);
    m.Translate(at.x, at.y, at.z);
    bench_scenes::Place(object, m);
  }

  // Scene C (textured plane and spheres under the sun) with a boolean group, a height field and
  // a mesh added in view.
  void Build(uint32_t workers = 1) {
    ASSERT_TRUE(scene.job.SetWorkerCount(workers));
    ASSERT_TRUE(SceneC(scene));
    for (uint32_t i = 0; i < scene.objects.Count(); ++i) {
      C3dObject* object = scene.objects.At(i);
      if (object->GetKind() == C3dSphere::kKind)
        Track(static_cast<C3dSphere*>(object), "sphere");
      else
        Track(static_cast<C3dPlane*>(object), "plane");
    }
    Track(static_cast<C3dSunLight*>(scene.lights.At(0)), "sun");

    // A cube with a sphere cut out of it, standing in front of the grid.
    auto* group = Track(static_cast<C3dGroupType*>(C3dGroupType::Create()), "group");
    scene.Add(group, Material(0.2f, 0.6f, 0.9f, 0.6f, 0.1f, 0.3f, 0.2f));
    auto* cube = Track(static_cast<C3dCube*>(C3dCube::Create()), "group's cube");
    auto* hole = Track(static_cast<C3dSphere*>(C3dSphere::Create()), "group's sphere");
    for (C3dObject* member : {static_cast<C3dObject*>(cube), static_cast<C3dObject*>(hole)}) {
      scene.owned.emplace_back(member);
      member->SetMaterial(Material(0.9f, 0.9f, 0.2f, 0.6f, 0.1f, 0.0f, 0.0f));
    }
    cube->SetRenderFlags(C3dObject::kRenderBoolPositive, true);
    hole->SetRenderFlags(C3dObject::kRenderBoolNegative, true);
    ASSERT_EQ(group->Link().AttachChild(cube), 0);
    ASSERT_EQ(group->Link().AttachChild(hole), 0);
    Place(*cube, C3dVector(-1.5, 0.8, -6.0), 0.8);
    Place(*hole, C3dVector(-1.5, 1.3, -6.5), 0.7);

    // A small ridge of terrain to the right.
    constexpr int32_t kSide = 16;
    samples.resize(size_t(kSide) * kSide);
    for (int32_t z = 0; z < kSide; ++z)
      for (int32_t x = 0; x < kSide; ++x)
        samples[size_t(z) * kSide + size_t(x)] = uint16_t(4000 * ((x * 7 + z * 3) % 16));
    terrain = Track(static_cast<C3dHeightField*>(C3dHeightField::CreatePlain()), "terrain");
    scene.Add(terrain, Material(0.4f, 0.5f, 0.3f, 0.8f, 0.05f, 0.0f, 0.0f));
    terrain->HeightMap().SetBytes(samples.data(), uint32_t(samples.size() * 2));
    terrain->HeightMap().SetGridSize(kSide);
    terrain->HeightMapChanged(0);
    Place(*terrain, C3dVector(2.5, 0.3, -6.0), 0.1);

    // A fan of triangles to the left.
    mesh = Track(static_cast<C3dTriMeshType2*>(C3dTriMeshType2::Create()), "mesh");
    for (int32_t i = 0; i < 12; ++i) {
      const double a = 0.5 * i, b = 0.5 * (i + 1);
      ASSERT_EQ(mesh->AddTriangle(C3dVector(0, 0, 0), C3dVector(std::cos(a), 1.0, std::sin(a)),
                                  C3dVector(std::cos(b), 1.0, std::sin(b))),
                0);
    }
    mesh->ComputeBounds();
    ASSERT_EQ(mesh->PrepareRayData(), 0);
    scene.Add(mesh, Material(0.8f, 0.8f, 0.8f, 0.6f, 0.1f, 0.5f, 0.3f));
    Place(*mesh, C3dVector(-3.0, 0.2, -5.0), 0.8);

    ASSERT_TRUE(PrepareGroupsForRender(scene.objects));
    ASSERT_TRUE(scene.Prepare());
  }

  CAppl appl;  // first in, last out: the terrain's spooled blocks need it
  BenchScene scene{CRenderJob::kBspTree, 64, 48};
  std::vector<Region> regions;
  std::vector<uint16_t> samples;
  C3dTriMeshType2* mesh = nullptr;
  C3dHeightField* terrain = nullptr;
};

TEST_F(ReadOnlyScene, AWholeRenderChangesNoByteOfTheObjects) {
  Build();
  if (HasFatalFailure()) return;
  // What the pass's preparation gives the objects (their places in the workers' tables) is set
  // before the picture starts.
  C3dVector corner, eye;
  scene.job.GetViewOrigin(corner, eye);
  ASSERT_TRUE(CRenderJob::CollectEnclosingObjects(scene.job, eye));
  CHolder projections(mesh->ProjectionTable());
  // Each test of the height field holds its map, points at its samples and lets the pointers go
  // when nobody else holds it. Held here for the whole test (as the passes are to hold it before
  // workers share the scene), the first picture points them once; the second changes nothing.
  CHolder map(terrain->HeightMap().Block());
  CImage picture(scene.width, scene.height);
  scene.Render(picture);
  regions.push_back({"mesh's projections", mesh->ProjectionTable()->Items(),
                     mesh->ProjectionTable()->Count() * sizeof(CMeshProjection)});
  const auto before = Snapshot(regions);

  scene.job.stats.Reset();
  scene.Render(picture);
  EXPECT_GT(scene.job.stats.firstHitHits, 0u);
  const auto after = Snapshot(regions);
  for (size_t i = 0; i < regions.size(); ++i) {
    if (before[i] == after[i]) continue;
    size_t at = 0;
    while (before[i][at] == after[i][at]) ++at;
    ADD_FAILURE() << regions[i].what << " changed at byte " << at << " of " << regions[i].size;
  }
}

// The workers' contexts keep apart what tracing writes: the picture's camera rays traced again by
// two workers in turns (neighbouring pixels in different workers, so that every memo and mailbox
// of one is left behind by a ray the other never saw) give the first worker's picture exactly.
TEST_F(ReadOnlyScene, TwoWorkersTracingInTurnsSeeWhatOneSees) {
  Build(2);
  if (HasFatalFailure()) return;
  ASSERT_EQ(scene.job.WorkerCount(), 2u);
  // In turns first, while both workers count their rays from the same serial.
  C3dVector corner, eye;
  scene.job.GetViewOrigin(corner, eye);
  ASSERT_TRUE(CRenderJob::CollectEnclosingObjects(scene.job, eye));
  std::vector<uint32_t> turns;
  for (int32_t y = 0; y < scene.height; ++y)
    for (int32_t x = 0; x < scene.width; ++x) {
      C3dVector direction;
      scene.projection.GetRayDirection((x + 0.5) / scene.width - 0.5, -((y + 0.5) / scene.height - 0.5), eye,
                                       direction);
      const double length = std::sqrt(Dot(direction, direction));
      float sum[3] = {0.0f, 0.0f, 0.0f};
      scene.job.AddCameraRay(sum, eye, direction / length, length, -1, nullptr,
                             scene.job.Context((x + y) & 1));
      uint32_t word = 0;
      for (int k = 0; k < 3; ++k) word = (word << 8) | uint32_t(sum[k] * 255.0f);
      turns.push_back(word);
    }
  EXPECT_GT(scene.job.Context(1).stats.primaryRays, 0u);
  CImage one(scene.width, scene.height);
  scene.Render(one);
  int32_t different = 0;
  for (int32_t y = 0; y < scene.height; ++y)
    for (int32_t x = 0; x < scene.width; ++x)
      different += turns[size_t(y * scene.width + x)] != one.Pixel(x, y);
  EXPECT_EQ(different, 0);
}

}  // namespace

namespace {

// The workers share one hold of the scene's spooled blocks, taken by the pass. A hold taken
// before the pass readies the workers' tables, as render to disk took it, still holds the
// terrain's map for its whole life: four workers tracing side by side never take or drop holds of
// their own, and each pixel is the one a single worker traces.
TEST_F(ReadOnlyScene, AHoldTakenBeforeThePreparationHoldsWhatTheWorkersTrace) {
  Build(4);
  if (HasFatalFailure()) return;
  CSpoolMem* map = terrain->HeightMap().Block();
  ASSERT_NE(map, nullptr);
  const int32_t unheld = map->HoldCount();
  std::vector<uint32_t> shared(size_t(scene.width) * size_t(scene.height));
  {
    CRenderJob::BlockHold hold(scene.job);
    const int32_t held = map->HoldCount();
    EXPECT_GT(held, unheld) << "the terrain's map is not held by the hold";
    C3dVector corner, eye;
    scene.job.GetViewOrigin(corner, eye);
    ASSERT_TRUE(CRenderJob::CollectEnclosingObjects(scene.job, eye));
    ASSERT_TRUE(scene.job.ResetRayTree());
    CRenderWorkers workers(4);
    std::atomic<int32_t> heldWhileTracing{0};
    const CRenderWorkers::Task trace = [&](uint32_t worker, int32_t y) {
      for (int32_t x = 0; x < scene.width; ++x) {
        float c[3];
        scene.job.ShadePixel(c, eye, scene.width, scene.height, x, y, 1, scene.job.Context(worker));
        shared[size_t(y) * size_t(scene.width) + size_t(x)] =
            (uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | uint32_t(c[2]);
      }
      if (map->HoldCount() < held) heldWhileTracing.fetch_add(1);
    };
    workers.Run(scene.height, trace, [] { return CRenderWorkers::Look::kGoOn; });
    EXPECT_EQ(heldWhileTracing.load(), 0) << "rows traced while the map was held less";
    EXPECT_EQ(map->HoldCount(), held);
  }
  EXPECT_EQ(map->HoldCount(), unheld) << "the hold did not let the map go";
  CImage one(scene.width, scene.height);
  scene.Render(one);
  EXPECT_GT(scene.job.stats.firstHitHits, 0u);
  int32_t different = 0;
  for (int32_t y = 0; y < scene.height; ++y)
    for (int32_t x = 0; x < scene.width; ++x)
      different += shared[size_t(y) * size_t(scene.width) + size_t(x)] != one.Pixel(x, y);
  EXPECT_EQ(different, 0);
}

// An object taken out of the scene since the last preparation is no business of the next hold:
// its blocks are left as they are (an object deleted meanwhile would not be there to hold).
TEST_F(ReadOnlyScene, AHoldLeavesAnObjectTakenOutOfTheSceneSinceTheLastPreparation) {
  Build();
  if (HasFatalFailure()) return;
  C3dVector corner, eye;
  scene.job.GetViewOrigin(corner, eye);
  ASSERT_TRUE(CRenderJob::CollectEnclosingObjects(scene.job, eye));
  uint32_t at = 0;
  while (at < scene.objects.Count() && scene.objects.At(at) != terrain) ++at;
  ASSERT_LT(at, scene.objects.Count());
  scene.objects.RemoveAt(at, 1);
  CSpoolMem* map = terrain->HeightMap().Block();
  const int32_t unheld = map->HoldCount();
  CRenderJob::BlockHold hold(scene.job);
  EXPECT_EQ(map->HoldCount(), unheld);
}

}  // namespace
