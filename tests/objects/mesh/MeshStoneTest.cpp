// Random stones: closed surfaces, the same stone for the same seeds, the base shapes' counts and
// the displacement's range.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "MeshTestSupport.h"
#include "math/CMath.h"
#include "math/Random.h"
#include "objects/mesh/C3dTriMeshType2.h"

namespace {

std::unique_ptr<C3dTriMeshType2> NewStoneMesh() {
  return std::unique_ptr<C3dTriMeshType2>(static_cast<C3dTriMeshType2*>(C3dTriMeshType2::Create()));
}

// Resets both random sources from the one number, so that a stone depends on its seed and not on
// what ran before it. Seed 5 gives CMath::gs() the three parts 5, 16 and 27.
void Seed(uint32_t seed) {
  QSrand(seed);
  CMath::gs() = CRndSeed{seed, seed * 3 + 1, seed * 5 + 2};
}

// How many faces use each undirected edge.
std::map<std::pair<int32_t, int32_t>, int> EdgeUses(C3dTriMeshType2& mesh) {
  std::map<std::pair<int32_t, int32_t>, int> uses;
  // The hold lives until the function returns, so the face pointers are read while it is in force.
  C3dTriMeshType2::GeometryHold hold(mesh, false);
  for (uint32_t f = 0; f < mesh.FaceCount(); ++f) {
    const int32_t* v = mesh.Faces()[f].vertex;
    for (int k = 0; k < 3; ++k) {
      const int32_t a = v[k], b = v[(k + 1) % 3];
      // Ordering the two ends gives an edge one key whichever way a face walks it: neighbours that
      // run 3-7 and 7-3 both count under {3, 7}.
      ++uses[{std::min(a, b), std::max(a, b)}];
    }
  }
  return uses;
}

// Closed: every edge is shared by exactly two faces. Returns the edge count.
size_t ExpectClosed(C3dTriMeshType2& mesh, const char* what) {
  const auto uses = EdgeUses(mesh);
  // A count of 1 is the rim of a hole and 3 or more means faces meeting in a fin. EXPECT rather
  // than ASSERT lets the loop go on and list the other bad edges too.
  for (const auto& [edge, n] : uses) EXPECT_EQ(n, 2) << what << ": edge " << edge.first << "-" << edge.second;
  return uses.size();
}

TEST(MeshStones, StonesAreClosedSmoothSolidAndReady) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Seed(seed);
    auto stone = NewStoneMesh();
    ASSERT_EQ(stone->MakeStone(), 0);
    const size_t edges = ExpectClosed(*stone, "stone");
    // A closed surface of genus 0: V - E + F = 2.
    EXPECT_EQ(int64_t(stone->VertexCount()) - int64_t(edges) + int64_t(stone->FaceCount()), 2);
    EXPECT_TRUE(stone->RayDataReady());
    EXPECT_TRUE(stone->RenderFlags() & C3dTriMeshType2::kRenderSolid);
    EXPECT_GT(stone->NormalCount(), 0u);
    C3dTriMeshType2::GeometryHold hold(*stone, false);
    for (uint32_t f = 0; f < stone->FaceCount(); ++f) {
      const CMeshFace& face = stone->Faces()[f];
      ASSERT_TRUE(face.flags & kMeshFaceSmooth) << f;
      for (int k = 0; k < 3; ++k) {
        ASSERT_FALSE(face.cornerFlags[k] & kMeshCornerFlat);
        // The cast turns a negative index into a huge one, so this single comparison refuses both
        // ends of the range.
        ASSERT_LT(uint32_t(face.normal[k]), stone->NormalCount());
      }
    }
    // Every vertex stays within the displacement's reach of the unit shape.
    const C3dBox& box = stone->GetLocalBounds();
    // The limit works out at about 2.15 on either side of the origin.
    for (double c : {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z})
      EXPECT_LT(std::fabs(c), 1.8 * 1224.0 / 1024.0);
  }
}

TEST(MeshStones, TheSameSeedsGiveTheSameStone) {
  const auto make = [](uint32_t seed) {
    Seed(seed);
    auto stone = NewStoneMesh();
    EXPECT_EQ(stone->MakeStone(), 0);
    return stone;
  };
  // Lays the raw vertices and then the raw faces in one buffer, so two stones are compared bit for
  // bit, without a tolerance. Padding inside either struct would be compared as well.
  const auto bytes = [](C3dTriMeshType2& mesh) {
    C3dTriMeshType2::GeometryHold hold(mesh, false);
    const auto* v = reinterpret_cast<const uint8_t*>(mesh.Vertices());
    const auto* f = reinterpret_cast<const uint8_t*>(mesh.Faces());
    std::vector<uint8_t> out(v, v + mesh.VertexCount() * sizeof(C3dVector));
    out.insert(out.end(), f, f + mesh.FaceCount() * sizeof(CMeshFace));
    return out;
  };
  for (uint32_t seed : {5u, 99u, 31337u}) {
    auto a = make(seed), b = make(seed), other = make(seed + 1);
    EXPECT_EQ(bytes(*a), bytes(*b)) << "seed " << seed;
    EXPECT_NE(bytes(*a), bytes(*other)) << "seed " << seed;
  }
  // Without reseeding, every call gives another stone.
  Seed(8);
  // The second stone goes on from wherever the first left the random sources; a call to Seed()
  // between them would make the two equal.
  auto first = NewStoneMesh(), second = NewStoneMesh();
  ASSERT_EQ(first->MakeStone(), 0);
  ASSERT_EQ(second->MakeStone(), 0);
  EXPECT_NE(bytes(*first), bytes(*second));
}

TEST(MeshStones, BaseShapesHaveTheirCountsWhateverTheSplits) {
  // Each quad adds either two triangles or a middle vertex and four: V = base + s, F = base + 2s.
  const struct {
    const char* what;
    bool sphere;
    int32_t n;
    // A sphere of 12 has 2 poles and 5 rings of 12, 62 vertices, with 24 triangles at the poles
    // and 4 * 12 = 48 quads between the rings. A cube of 12 or 16 has its edges cut in 3: 4 layers
    // of 12 and 2 * 4 points inside the end faces make 56 vertices, and 3 * 12 + 2 * 9 = 54 quads.
    uint32_t vertices, triangles;  // with no quad split at its middle
  } cases[] = {
      {"sphere of 16", true, 16, 114, 32 + 2 * 96},
      {"sphere of 12", true, 12, 2 + 5 * 12, 24 + 2 * 48},
      {"sphere of 32", true, 32, 2 + 15 * 32, 64 + 2 * 14 * 32},
      {"cube of 12", false, 12, 56, 2 * 54},
      {"cube of 16", false, 16, 56, 2 * 54},
      {"cube of 24", false, 24, 6 * 20 + 2 * 16, 2 * (5 * 20 + 2 * 25)},
      {"cube of 32", false, 32, 8 * 28 + 2 * 36, 2 * (7 * 28 + 2 * 49)},
  };
  for (const auto& c : cases) {
    for (uint32_t seed : {2u, 3u}) {
      QSrand(seed);
      auto mesh = NewStoneMesh();
      ASSERT_EQ(c.sphere ? mesh->BuildStoneSphere(c.n) : mesh->BuildStoneCube(c.n), 0) << c.what;
      ASSERT_GE(mesh->VertexCount(), c.vertices) << c.what;
      // The assertion above keeps this unsigned difference from wrapping. With 10 splits the
      // sphere of 12 has 72 vertices and 120 + 20 = 140 faces.
      const uint32_t splits = mesh->VertexCount() - c.vertices;
      EXPECT_EQ(mesh->FaceCount(), c.triangles + 2 * splits) << c.what;
      EXPECT_GT(splits, 0u) << c.what << ": the draws split some quads";
      ExpectClosed(*mesh, c.what);
    }
  }
}

TEST(MeshStones, DisplacementStaysInItsFoldedRange) {
  meshtest::Rng rng(4);
  for (int i = 0; i < 20000; ++i) {
    C3dVector e = rng.Direction();
    // Direction() returns lengths from 0.1 to 1, so the vector has to be scaled to unit length,
    // and the division cannot meet a zero.
    e = e * (1.0 / std::sqrt(e.LengthSq()));
    // Below() excludes its argument, so this draws 0 to 32768 inclusive, and the draw for c below
    // gives 250 to 400.
    const int32_t a = int32_t(rng.Below(32769));
    const double b = rng.In(0.6, 2.0);
    const int32_t c = 250 + int32_t(rng.Below(151));
    const int32_t h = C3dTriMeshType2::StoneDisplacement(e, a, b, c);
    ASSERT_GE(h, -200);
    ASSERT_LE(h, 900);
  }
}

TEST(MeshStones, MakeStoneWantsAnEmptyMesh) {
  auto mesh = NewStoneMesh();
  // One triangle is enough to make the mesh count as filled. The refusal must also leave it as it
  // was, hence the face count of 1 at the end.
  ASSERT_EQ(mesh->AddTriangle(C3dVector(0, 0, 0), C3dVector(1, 0, 0), C3dVector(0, 1, 0)), 0);
  EXPECT_NE(mesh->MakeStone(), 0);
  EXPECT_EQ(mesh->FaceCount(), 1u);
}

}  // namespace
