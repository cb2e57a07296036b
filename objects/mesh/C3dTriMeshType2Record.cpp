// The mesh part of the stored record: a 220-byte header with the counts, the bounds and the
// reserved vector, then vertices, normals, texture coordinates and faces (76 bytes each; 64 in
// version 1, which has no texture-coordinate indices). The element record's byte-order word
// decides the order of every field. A stored mesh is checked whole before the mesh changes.
#include <cstring>

#include "math/VectorBytes.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "quorl/ByteOrder.h"
#include "quorl/CSpoolSys.h"
#include "quorl/CSubscriber.h"
#include "quorl/QuorlError.h"

namespace {

// With the version (4 bytes), four counts (16) and three vectors (72), these 128 bytes make up the
// 220 of the header.
constexpr uint32_t kReservedBytes = 128;

// Sums in 64 bits, so that no set of 32-bit counts can wrap to a small size. With 8 vertices, no
// normals or texture coordinates and 12 faces of 76 bytes: 220 + 192 + 912 = 1324.
uint64_t PartBytes(uint32_t v, uint32_t n, uint32_t t, uint32_t f, uint32_t faceSize) {
  return C3dTriMeshType2::kHeaderSize + 24ull * v + 24ull * n + 8ull * t + uint64_t(faceSize) * f;
}

}  // namespace

// A size past 32 bits is reported as UINT32_MAX instead of wrapping. The 76-byte face size must
// match what WriteRecord lays down.
uint32_t C3dTriMeshType2::GetRecordSize() const {
  const uint64_t size = C3dObject::GetRecordSize() +
                        PartBytes(vertexCount_, normalCount_, texCoordCount_, faceCount_, kFaceSizeV2);
  return size > UINT32_MAX ? UINT32_MAX : uint32_t(size);
}

// The base part goes first and leaves offset at the mesh part. Offset moves over the mesh part
// only when that succeeds.
int32_t C3dTriMeshType2::ReadRecord(CSpoolMem* buffer, uint32_t& offset) {
  const int32_t base = C3dObject::ReadRecord(buffer, offset);
  if (base != kResultOK) return base;
  const uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  // Keeps length - offset below from wrapping.
  if (!data || offset > length) return kResultBadFormat;
  uint32_t used = 0;
  const int32_t result = ReadMeshPart(data + offset, length - offset, used, buffer->System());
  if (result == kResultOK) offset += used;
  return result;
}

int32_t C3dTriMeshType2::ReadMeshPart(const uint8_t* bytes, uint32_t length, uint32_t& used,
                                      CSpoolSys* readFrom) {
  CByteReader in(bytes, length, RecordIsSwapped() ? Endian::Big : Endian::Little);
  const int32_t version = in.I32();
  // The stored order puts the face count before the texture-coordinate count, while the arrays,
  // PartBytes and BlockBytes take texture coordinates first.
  const uint32_t v = in.U32(), n = in.U32(), f = in.U32(), t = in.U32();
  const C3dVector lo = ReadVector(in), hi = ReadVector(in);
  const C3dVector reserved = ReadVector(in);
  in.Skip(kReservedBytes);
  if (in.Failed()) return kResultBadFormat;
  // Only version 1 selects the 64-byte face; every other number is read in the 76-byte layout.
  const uint32_t faceSize = version == 1 ? kFaceSizeV1 : kFaceSizeV2;
  const uint64_t need = PartBytes(v, n, t, f, faceSize);
  // The counts must fit the bytes at hand before they size an allocation. Bytes beyond need are
  // allowed and left unread.
  if (need > length) return kResultBadFormat;
  const uint64_t blockBytes = BlockBytes(v, n, t, f);
  if (blockBytes > UINT32_MAX) return kResultOutOfMemory;
  if (readFrom && !readFrom->TakeFromReadBudget(blockBytes)) return kResultTooLarge;

  // The arrays are read into a block of their own, which takes the mesh's place only when the
  // whole part has been read and checked.
  CSubscriber fresh(CSuCreation(geometry_->System(), uint32_t(blockBytes)));
  if (!fresh.IsValid() || !fresh.Hold()) return kResultOutOfMemory;
  uint8_t* base = fresh.Data();
  // The four arrays lie end to end in one block, each starting where the one before it ends.
  auto* vertices = reinterpret_cast<C3dVector*>(base);
  auto* normals = vertices + v;
  auto* texCoords = reinterpret_cast<CMeshTexCoord*>(normals + n);
  auto* faces = reinterpret_cast<CMeshFace*>(texCoords + t);
  for (uint32_t i = 0; i < v; ++i) vertices[i] = ReadVector(in);
  for (uint32_t i = 0; i < n; ++i) normals[i] = ReadVector(in);
  for (uint32_t i = 0; i < t; ++i) {
    const float u = in.F32();
    texCoords[i] = CMeshTexCoord{u, in.F32()};
  }
  // Only vertex indices are checked: with v = 8, 0 to 7 pass, -1 and 8 fail. Normal and
  // texture-coordinate indices are kept as stored, and Surface tests their range on use.
  bool named = true;
  for (uint32_t i = 0; i < f; ++i) {
    CMeshFace& face = faces[i];
    for (int32_t& index : face.vertex) {
      index = in.I32();
      named = named && index >= 0 && uint32_t(index) < v;
    }
    for (int32_t& index : face.normal) index = in.I32();
    if (version == 1) {
      for (int32_t& index : face.texCoord) index = 0;  // not stored; unused while untextured
    } else {
      for (int32_t& index : face.texCoord) index = in.I32();
    }
    face.faceNormal = ReadVector(in);
    for (uint32_t& flags : face.cornerFlags) flags = in.U32();
    face.flags = in.U32();
  }
  fresh.Release(true, false);
  if (in.Failed() || !named) return kResultBadFormat;
  // The point of no return: every failure up to here leaves the mesh part as it was, and nothing
  // after it can fail.
  if (!geometry_->Swap(&fresh)) return kResultOutOfMemory;

  // The block was sized for exactly these counts, so no array has spare room.
  vertexCount_ = vertexCapacity_ = v;
  normalCount_ = normalCapacity_ = n;
  texCoordCount_ = texCoordCapacity_ = t;
  faceCount_ = faceCapacity_ = f;
  // A hold taken before the read goes on using vertices_, faces_ and the others, which must now
  // point into the new block.
  if (geometry_->IsHeld()) SetArrayPointers();
  // The bounds come from the record and are not recomputed from the vertices.
  bounds_ = C3dBox(lo, hi);
  reserved_ = reserved;
  // Point indexes, ray data and the cached hit were derived from the former arrays; a cached face
  // number would now name another face.
  ForgetPointIndexes();
  InvalidateRayData();
  ownMemo_.cacheSerial = 0;
  used = uint32_t(need);
  return kResultOK;
}

int32_t C3dTriMeshType2::WriteRecord(CSpoolMem* buffer, uint32_t& offset) {
  const int32_t base = C3dObject::WriteRecord(buffer, offset);
  if (base != kResultOK) return base;
  uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  const uint64_t need = PartBytes(vertexCount_, normalCount_, texCoordCount_, faceCount_, kFaceSizeV2);
  // The offset test comes first so that the subtraction cannot wrap. With length 2000 and offset
  // 800, a need of 1324 exceeds the 1200 left and nothing of the mesh part is written.
  if (!data || offset > length || need > length - offset) return kResultOutOfRange;
  GeometryHold hold(*this, false);
  if (!hold) return QuorlError_(geometry_->Error());
  // Output is little-endian whatever order the mesh was read in.
  CByteWriter out(data + offset, size_t(need), Endian::Little);
  out.I32(kStoredVersion);
  out.U32(vertexCount_);
  out.U32(normalCount_);
  out.U32(faceCount_);
  out.U32(texCoordCount_);
  WriteVector(out, bounds_.min);
  WriteVector(out, bounds_.max);
  WriteVector(out, reserved_);
  out.Zeros(kReservedBytes);
  for (uint32_t i = 0; i < vertexCount_; ++i) WriteVector(out, vertices_[i]);
  for (uint32_t i = 0; i < normalCount_; ++i) WriteVector(out, normals_[i]);
  for (uint32_t i = 0; i < texCoordCount_; ++i) {
    out.F32(texCoords_[i].u);
    out.F32(texCoords_[i].v);
  }
  // Field order must mirror ReadMeshPart. Texture indices are written even for untextured faces,
  // so a mesh read from version 1 gains 12 bytes per face.
  for (uint32_t i = 0; i < faceCount_; ++i) {
    const CMeshFace& face = faces_[i];
    for (int32_t index : face.vertex) out.I32(index);
    for (int32_t index : face.normal) out.I32(index);
    for (int32_t index : face.texCoord) out.I32(index);
    WriteVector(out, face.faceNormal);
    for (uint32_t flags : face.cornerFlags) out.U32(flags);
    out.U32(face.flags);
  }
  if (out.Failed()) return kResultOutOfRange;
  offset += uint32_t(need);
  return kResultOK;
}
