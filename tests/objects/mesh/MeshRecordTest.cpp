// The mesh's stored part, built here byte by byte in either byte order and both versions:
// reading, writing, the round trip, and the refusal of every damaged entry.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "objects/mesh/C3dTriMeshType2.h"
#include "quorl/ByteOrder.h"
#include "quorl/CSpoolSys.h"
#include "quorl/CSubscriber.h"

namespace {

constexpr uint32_t kPartStart = 264 + 376;  // element record, then object record

struct StoredFace {
  int32_t vertex[3], normal[3], texCoord[3];
  double normalXyz[3];
  uint32_t cornerFlags[3], flags;
};

// The geometry that the stored entries of these tests hold: bounds that are not those of the
// vertices (they must be taken as stored) and values whose bytes differ in each half.
struct Stored {
  std::vector<C3dVector> vertices{
      {0.125, -1.5, 3.0}, {1e-3, 2.75, -0.5}, {7.0, 0.0, 1.0 / 3.0}, {-2.0, 4.0, 8.5}};
  std::vector<C3dVector> normals{{0.0, 0.6, 0.8}, {1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0}};
  std::vector<std::pair<float, float>> texCoords{{0.25f, 0.75f}, {1.0f / 3.0f, 0.1f}, {0.0f, 1.0f}};
  std::vector<StoredFace> faces{
      {{0, 1, 2}, {0, 1, 0}, {0, 1, 2}, {0.0, 0.0, 1.0}, {0, 0, 2}, 3},
      {{2, 3, 0}, {1, 1, 1}, {2, 2, 2}, {0.6, -0.8, 0.0}, {1, 1, 3}, 0},
  };
  C3dBox bounds{C3dVector(-10.0, -20.0, -30.0), C3dVector(11.0, 21.0, 31.0)};
  C3dVector reserved{0.5, -0.25, 0.125};
};

std::vector<uint8_t> Entry(Endian order, int32_t version, const Stored& s) {
  const uint32_t faceSize = version == 1 ? 64 : 76;
  std::vector<uint8_t> bytes(kPartStart + 220 + 24 * (s.vertices.size() + s.normals.size()) +
                             8 * s.texCoords.size() + faceSize * s.faces.size());
  CByteWriter out(bytes.data(), bytes.size(), order);
  out.U32(1);  // byte-order word
  out.U32(1);  // version
  out.Bytes("Stone", 6);
  out.Zeros(250);
  out.U32(1);  // the object record: version, then zeros
  out.Zeros(372);
  out.I32(version);
  out.U32(uint32_t(s.vertices.size()));
  out.U32(uint32_t(s.normals.size()));
  out.U32(uint32_t(s.faces.size()));
  out.U32(uint32_t(s.texCoords.size()));
  for (const C3dVector* v : {&s.bounds.min, &s.bounds.max, &s.reserved}) {
    out.F64(v->x);
    out.F64(v->y);
    out.F64(v->z);
  }
  out.Zeros(128);
  for (const auto* list : {&s.vertices, &s.normals})
    for (const C3dVector& v : *list) {
      out.F64(v.x);
      out.F64(v.y);
      out.F64(v.z);
    }
  for (const auto& [u, v] : s.texCoords) {
    out.F32(u);
    out.F32(v);
  }
  for (const StoredFace& f : s.faces) {
    for (int32_t i : f.vertex) out.I32(i);
    for (int32_t i : f.normal) out.I32(i);
    if (version != 1)
      for (int32_t i : f.texCoord) out.I32(i);
    for (double c : f.normalXyz) out.F64(c);
    for (uint32_t c : f.cornerFlags) out.U32(c);
    out.U32(f.flags);
  }
  EXPECT_FALSE(out.Failed());
  EXPECT_EQ(out.Position(), bytes.size());
  return bytes;
}

class Buffer {
 public:
  explicit Buffer(const std::vector<uint8_t>& bytes) : block_(CSuCreation(&system_, uint32_t(bytes.size()))) {
    block_.Hold();
    if (!bytes.empty()) std::memcpy(block_.Data(), bytes.data(), bytes.size());
  }
  ~Buffer() { block_.Release(false, false); }
  CSubscriber* operator->() { return &block_; }
  CSubscriber* get() { return &block_; }
  std::vector<uint8_t> Bytes() {
    return std::vector<uint8_t>(block_.Data(), block_.Data() + block_.Length());
  }

 private:
  CSpoolSys system_;
  CSubscriber block_;
};

std::unique_ptr<C3dTriMeshType2> NewRecordMesh() {
  return std::unique_ptr<C3dTriMeshType2>(static_cast<C3dTriMeshType2*>(C3dTriMeshType2::Create()));
}

bool SameVectorBits(const C3dVector& a, const C3dVector& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectHolds(C3dTriMeshType2& mesh, const Stored& s, int32_t version) {
  ASSERT_EQ(mesh.VertexCount(), s.vertices.size());
  ASSERT_EQ(mesh.NormalCount(), s.normals.size());
  ASSERT_EQ(mesh.TexCoordCount(), s.texCoords.size());
  ASSERT_EQ(mesh.FaceCount(), s.faces.size());
  EXPECT_EQ(mesh.VertexCapacity(), mesh.VertexCount());
  EXPECT_EQ(mesh.FaceCapacity(), mesh.FaceCount());
  EXPECT_TRUE(SameVectorBits(mesh.GetLocalBounds().min, s.bounds.min)) << "bounds as stored, not recomputed";
  EXPECT_TRUE(SameVectorBits(mesh.GetLocalBounds().max, s.bounds.max));
  EXPECT_TRUE(SameVectorBits(mesh.ExtraVector(), s.reserved));
  C3dTriMeshType2::GeometryHold hold(mesh, false);
  ASSERT_TRUE(hold);
  for (size_t i = 0; i < s.vertices.size(); ++i)
    EXPECT_TRUE(SameVectorBits(mesh.Vertices()[i], s.vertices[i])) << i;
  for (size_t i = 0; i < s.normals.size(); ++i)
    EXPECT_TRUE(SameVectorBits(mesh.Normals()[i], s.normals[i])) << i;
  for (size_t i = 0; i < s.texCoords.size(); ++i) {
    EXPECT_EQ(mesh.TexCoords()[i].u, s.texCoords[i].first);
    EXPECT_EQ(mesh.TexCoords()[i].v, s.texCoords[i].second);
  }
  for (size_t i = 0; i < s.faces.size(); ++i) {
    const CMeshFace& f = mesh.Faces()[i];
    const StoredFace& e = s.faces[i];
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(f.vertex[k], e.vertex[k]);
      EXPECT_EQ(f.normal[k], e.normal[k]);
      if (version != 1) {
        EXPECT_EQ(f.texCoord[k], e.texCoord[k]);
      }
      EXPECT_EQ(f.cornerFlags[k], e.cornerFlags[k]);
    }
    EXPECT_TRUE(SameVectorBits(f.faceNormal, C3dVector(e.normalXyz[0], e.normalXyz[1], e.normalXyz[2])));
    EXPECT_EQ(f.flags, e.flags);
  }
}

TEST(MeshRecord, ReadsBothVersionsInEitherByteOrder) {
  const Stored stored;
  const struct {
    Endian order;
    int32_t version;
  } cases[] = {
      {Endian::Little, 2}, {Endian::Big, 2}, {Endian::Little, 1}, {Endian::Big, 1}, {Endian::Little, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version
                                    << (c.order == Endian::Big ? ", other order" : ""));
    const std::vector<uint8_t> bytes = Entry(c.order, c.version, stored);
    Buffer buffer(bytes);
    auto mesh = NewRecordMesh();
    uint32_t offset = 0;
    ASSERT_EQ(mesh->ReadRecord(buffer.get(), offset), 0);
    EXPECT_EQ(offset, bytes.size());
    EXPECT_STREQ(mesh->Name(), "Stone");
    EXPECT_FALSE(mesh->RayDataReady()) << "built after the document is read";
    ExpectHolds(*mesh, stored, c.version);
  }
  EXPECT_EQ(Entry(Endian::Little, 2, stored).size() - Entry(Endian::Little, 1, stored).size(),
            12 * stored.faces.size());
}

TEST(MeshRecord, WritesTheLayoutItReadsAndRoundTrips) {
  const Stored stored;
  const std::vector<uint8_t> bytes = Entry(Endian::Little, 2, stored);
  Buffer in(bytes);
  auto mesh = NewRecordMesh();
  uint32_t offset = 0;
  ASSERT_EQ(mesh->ReadRecord(in.get(), offset), 0);
  ASSERT_EQ(mesh->GetRecordSize(), bytes.size());

  Buffer out(std::vector<uint8_t>(mesh->GetRecordSize(), 0xEE));
  offset = 0;
  ASSERT_EQ(mesh->WriteRecord(out.get(), offset), 0);
  EXPECT_EQ(offset, bytes.size());
  const std::vector<uint8_t> written = out.Bytes();
  EXPECT_TRUE(std::equal(written.begin() + kPartStart, written.end(), bytes.begin() + kPartStart))
      << "the mesh part byte for byte, reserved bytes zeroed";

  // Written from big-endian input, then read again: the same values.
  Buffer big(Entry(Endian::Big, 1, stored));
  auto fromBig = NewRecordMesh();
  offset = 0;
  ASSERT_EQ(fromBig->ReadRecord(big.get(), offset), 0);
  Buffer again(std::vector<uint8_t>(fromBig->GetRecordSize(), 0));
  offset = 0;
  ASSERT_EQ(fromBig->WriteRecord(again.get(), offset), 0);
  auto reread = NewRecordMesh();
  offset = 0;
  ASSERT_EQ(reread->ReadRecord(again.get(), offset), 0);
  ExpectHolds(*reread, stored, 1);
}

TEST(MeshRecord, EmptyMeshIsTheHeaderAlone) {
  auto empty = NewRecordMesh();
  empty->ComputeBounds();
  ASSERT_EQ(empty->GetRecordSize(), kPartStart + 220);
  Buffer out(std::vector<uint8_t>(empty->GetRecordSize(), 0));
  uint32_t offset = 0;
  ASSERT_EQ(empty->WriteRecord(out.get(), offset), 0);
  auto back = NewRecordMesh();
  ASSERT_EQ(back->AddTriangle(C3dVector(0, 0, 0), C3dVector(1, 0, 0), C3dVector(0, 1, 0)), 0);
  offset = 0;
  ASSERT_EQ(back->ReadRecord(out.get(), offset), 0);
  EXPECT_EQ(back->VertexCount() + back->FaceCount() + back->NormalCount() + back->TexCoordCount(), 0u);
  EXPECT_EQ(back->PrepareRayData(), 0);

  // Capacities equal the counts after reading: the next vertex grows the array by a whole step.
  Buffer full(Entry(Endian::Little, 2, Stored()));
  offset = 0;
  ASSERT_EQ(back->ReadRecord(full.get(), offset), 0);
  const C3dVector p(1, 2, 3);
  ASSERT_TRUE(back->AddVertex(&p));
  EXPECT_EQ(back->VertexCapacity(), 4u + C3dTriMeshType2::kVertexGrowth);
}

// A mesh holding one triangle, to see that a refused entry leaves it as it was.
void ExpectUnchanged(C3dTriMeshType2& mesh, const char* what) {
  EXPECT_EQ(mesh.VertexCount(), 3u) << what;
  EXPECT_EQ(mesh.FaceCount(), 1u) << what;
  C3dTriMeshType2::GeometryHold hold(mesh, false);
  EXPECT_EQ(mesh.Vertices()[1].x, 1.0) << what;
}

TEST(MeshRecord, EveryTruncationIsRefused) {
  for (int32_t version : {1, 2}) {
    const std::vector<uint8_t> bytes = Entry(Endian::Little, version, Stored());
    auto mesh = NewRecordMesh();
    ASSERT_EQ(mesh->AddTriangle(C3dVector(0, 0, 0), C3dVector(1, 0, 0), C3dVector(0, 1, 0)), 0);
    for (size_t length = 0; length < bytes.size(); ++length) {
      Buffer cut(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(length)));
      uint32_t offset = 0;
      ASSERT_NE(mesh->ReadRecord(cut.get(), offset), 0)
          << "version " << version << ", " << length << " bytes";
      if (length >= kPartStart) {
        ASSERT_EQ(mesh->VertexCount(), 3u) << length;
      }
    }
    ExpectUnchanged(*mesh, "after every truncation");
  }
}

TEST(MeshRecord, MalformedPartsAreRefusedWithTheMeshUnchanged) {
  const struct {
    const char* what;
    void (*damage)(Stored&);
    uint32_t countAt;  // a header word to overwrite, 0 for none
    uint32_t value;
  } cases[] = {
      {"vertex index past the vertices", [](Stored& s) { s.faces[1].vertex[1] = 4; }, 0, 0},
      {"negative vertex index", [](Stored& s) { s.faces[0].vertex[2] = -1; }, 0, 0},
      {"vertex count past the entry", nullptr, 4, 5},
      {"face count past the entry", nullptr, 12, 3},
      {"counts that overflow 32 bits", nullptr, 4, 0xFFFFFFFFu},
      {"texture coordinates past the entry", nullptr, 16, 0x40000000u},
  };
  for (const auto& c : cases) {
    Stored stored;
    if (c.damage) c.damage(stored);
    std::vector<uint8_t> bytes = Entry(Endian::Little, 2, stored);
    if (c.countAt)
      byteorder::Put(bytes.data(), bytes.size(), kPartStart + c.countAt, Endian::Little, c.value);
    Buffer buffer(bytes);
    auto mesh = NewRecordMesh();
    ASSERT_EQ(mesh->AddTriangle(C3dVector(0, 0, 0), C3dVector(1, 0, 0), C3dVector(0, 1, 0)), 0);
    uint32_t offset = 0;
    EXPECT_EQ(mesh->ReadRecord(buffer.get(), offset), 2) << c.what;
    ExpectUnchanged(*mesh, c.what);
  }
}

}  // namespace
