// The motion path's stored part (a header and 100 bytes per knot after the object record) in both
// byte orders, damaged parts, copies and in-place knot edits that must not reach shared tables.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "quorl/ByteOrder.h"
#include "quorl/CAppl.h"
#include "quorl/CHolder.h"
#include "quorl/CSpoolMem.h"
#include "quorl/CSpoolSys.h"
#include "scene/C3dPath.h"

namespace {

// Writes paths into memory buffers and reads them back, so the tests can compare the stored bytes
// as well as the resulting paths. Knot 2 is the one straight knot, and the path is closed, so both
// flag words have something to lose.
class PathRecordTest : public ::testing::Test {
 protected:
  // Four knots with every stored field set to something distinct.
  void FillFourKnots(C3dPath& path) {
    for (int i = 0; i < 4; ++i) {
      PathKnot k;
      k.Init(C3dVector(i, 2.0 * i, -1.5 * i));
      k.tension = 0.1f * i;
      k.continuity = -0.2f * i;
      k.bias = 0.3f;
      k.reservedFloat = -1.0f;
      k.roll = 0.25f * i;
      for (int r = 0; r < 6; ++r) k.reserved[r] = 100.0 * i + r;
      if (i == 2) k.flags = 0;
      ASSERT_TRUE(path.AppendKnots(k, 1));
    }
    path.SetPathFlags(C3dPath::kClosed, true);
    path.ComputeLocalBounds();
  }

  // Writes the record into a buffer of exactly GetRecordSize() bytes. The offset has to end at
  // that size, which ties the announced size to what WriteRecord really stores; a change to one
  // needs the same change to the other.
  std::vector<uint8_t> Write(C3dPath& path) {
    CSpoolMem buffer(appl.SpoolSystem(), path.GetRecordSize());
    CHolder hold(&buffer, true);
    uint32_t offset = 0;
    EXPECT_EQ(path.WriteRecord(&buffer, offset), 0);
    EXPECT_EQ(offset, path.GetRecordSize());
    return std::vector<uint8_t>(buffer.Data(), buffer.Data() + buffer.Length());
  }

  // Returns the result of ReadRecord unchecked, so that damaged input can be tested too. The
  // offset reached is handed out only if the caller asks for it.
  int32_t Read(C3dPath& path, const std::vector<uint8_t>& bytes, uint32_t* consumed = nullptr) {
    CSpoolMem buffer(appl.SpoolSystem(), uint32_t(bytes.size()));
    CHolder hold(&buffer, true);
    if (!bytes.empty()) std::memcpy(buffer.Data(), bytes.data(), bytes.size());
    uint32_t offset = 0;
    const int32_t result = path.ReadRecord(&buffer, offset);
    if (consumed) *consumed = offset;
    return result;
  }

  static void ExpectSameKnots(const C3dPath& a, const C3dPath& b) {
    ASSERT_EQ(a.KnotCount(), b.KnotCount());
    for (uint32_t i = 0; i < a.KnotCount(); ++i) {
      PathKnot x, y;
      ASSERT_TRUE(a.GetKnot(i, x));
      ASSERT_TRUE(b.GetKnot(i, y));
      // The first 96 bytes of a knot are three doubles, six floats and six doubles, compared bit
      // for bit so that the reserved values count too. The flags fill the last 4 of the 100 stored
      // bytes and are compared by value.
      EXPECT_EQ(std::memcmp(&x, &y, PathKnot::kStoredSize - 4), 0) << "knot " << i;
      EXPECT_EQ(x.flags, y.flags) << "knot " << i;
    }
  }

  CAppl appl;
};

// The path part of a record as a writer of the other byte order stores it.
std::vector<uint8_t> SwapPathPart(const std::vector<uint8_t>& bytes, size_t at) {
  std::vector<uint8_t> out = bytes;
  CByteReader in(bytes.data() + at, bytes.size() - at, Endian::Little);
  CByteWriter w(out.data() + at, out.size() - at, Endian::Big);
  w.U32(in.U32());
  w.I32(in.I32());
  const uint32_t n = in.U32();
  w.U32(n);
  for (int i = 0; i < 6; ++i) w.F64(in.F64());
  for (uint32_t k = 0; k < n; ++k) {
    for (int i = 0; i < 3; ++i) w.F64(in.F64());
    for (int i = 0; i < 6; ++i) w.F32(in.F32());
    for (int i = 0; i < 6; ++i) w.F64(in.F64());
    w.I32(in.I32());
  }
  EXPECT_FALSE(in.Failed());
  EXPECT_FALSE(w.Failed());
  return out;
}

TEST_F(PathRecordTest, FourKnotsStore460BytesAfterTheObjectRecord) {
  C3dPath path;
  FillFourKnots(path);
  // A header of 60 bytes (three 4-byte words and the six doubles of the box) plus 4 * 100 bytes of
  // knots makes 460. A path without knots stores the header alone.
  EXPECT_EQ(path.GetRecordSize() - path.C3dObject::GetRecordSize(), 460u);
  C3dPath bare;
  EXPECT_EQ(bare.GetRecordSize() - bare.C3dObject::GetRecordSize(), 60u);

  const std::vector<uint8_t> bytes = Write(path);
  const size_t at = bytes.size() - 460;
  CByteReader in(bytes.data() + at, 460, Endian::Little);
  EXPECT_EQ(in.U32(), 1u);
  EXPECT_EQ(in.I32(), C3dPath::kClosed);
  EXPECT_EQ(in.U32(), 4u);
  EXPECT_EQ(in.F64(), path.GetLocalBounds().min.x);
  // Skips the header, knot 0 and the three doubles of knot 1's place. The flags checked below sit
  // at byte 96 of their knot, after 24 bytes of place, 24 of floats and 48 of reserved doubles.
  in.Seek(60 + 100 + 24);
  EXPECT_EQ(in.F32(), 0.1f) << "knot 1's tension";
  in.Seek(60 + 200 + 96);
  EXPECT_EQ(in.I32(), 0) << "knot 2 is straight";
  in.Seek(60 + 300 + 96);
  EXPECT_EQ(in.I32(), PathKnot::kCurved);
}

TEST_F(PathRecordTest, RecordsOfEitherByteOrderReadBack) {
  C3dPath path;
  FillFourKnots(path);
  const std::vector<uint8_t> native = Write(path);
  const std::vector<uint8_t> swapped = SwapPathPart(native, native.size() - 460);
  for (const auto* bytes : {&native, &swapped}) {
    SCOPED_TRACE(bytes == &native ? "native" : "swapped");
    C3dPath copy;
    uint32_t consumed = 0;
    ASSERT_EQ(Read(copy, *bytes, &consumed), 0);
    EXPECT_EQ(consumed, native.size());
    EXPECT_EQ(copy.PathFlagsWord(), C3dPath::kClosed);
    EXPECT_EQ(std::memcmp(&copy.GetLocalBounds(), &path.GetLocalBounds(), sizeof(C3dBox)), 0);
    ExpectSameKnots(path, copy);
    // Writing the copy again gives the native bytes whichever order it was read from, so a path
    // does not keep the byte order of its source.
    EXPECT_EQ(Write(copy), native);
  }
}

// However a path comes to be, it carries the render flag that keeps it from render rays: a
// record written without it (by another writer, or by hand) does not bring a path into the
// workers' rays, which would trace its pick from every worker at once.
TEST_F(PathRecordTest, APathIsNeverRenderedWhateverItsRecordSays) {
  C3dPath source;
  FillFourKnots(source);
  // The flag is cleared on the source, so neither its record nor the object being copied carries
  // it. Reading and copying have to set it themselves for the checks to hold.
  source.SetRenderFlags(C3dObject::kRenderExcluded, false);
  const std::vector<uint8_t> without = Write(source);
  const std::vector<uint8_t> swapped = SwapPathPart(without, without.size() - 460);
  std::unique_ptr<C3dObject> created(C3dPath::Create());
  ASSERT_NE(created, nullptr);
  C3dPath read, readSwapped;
  ASSERT_EQ(Read(read, without), 0);
  ASSERT_EQ(Read(readSwapped, swapped), 0);
  C3dPath made, copied;
  ASSERT_EQ(source.CopyTo(&copied), 0);
  const struct {
    const char* what;
    const C3dObject& path;
  } kPaths[] = {{"made", made},
                {"created", *created},
                {"read", read},
                {"read in the other byte order", readSwapped},
                {"copied from a path without the flag", copied}};
  for (const auto& p : kPaths) EXPECT_TRUE(p.path.RenderFlags() & C3dObject::kRenderExcluded) << p.what;
}

TEST_F(PathRecordTest, DamagedPartsAreRefusedAndAReadReplacesTheKnots) {
  C3dPath path;
  FillFourKnots(path);
  const std::vector<uint8_t> bytes = Write(path);
  const size_t at = bytes.size() - 460;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"a knot cut short", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)});
  // The path part needs 60 bytes for its header; this cut leaves 59.
  cases.push_back({"no header", std::vector<uint8_t>(bytes.begin(), bytes.begin() + at + 59)});
  std::vector<uint8_t> tooMany = bytes;
  // The knot count is the third word, at byte 8 of the path part. At 100 bytes each, 0x7fffffff
  // knots would take 214,748,364,700 bytes, more than 32 bits can hold, so the count has to be
  // checked against the bytes that remain.
  byteorder::Put(tooMany.data(), tooMany.size(), at + 8, Endian::Little, uint32_t(0x7fffffff));
  cases.push_back({"a count beyond the bytes", tooMany});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    C3dPath copy;
    EXPECT_EQ(Read(copy, c.bytes), 2);
    EXPECT_EQ(copy.KnotCount(), 0u);
  }
  // A path read over one that had knots holds the stored knots alone.
  C3dPath other;
  // Seven knots against four stored ones: knots left over from before the read would show in the
  // count.
  other.AppendKnots(PathKnot(), 7);
  ASSERT_EQ(Read(other, bytes), 0);
  ExpectSameKnots(path, other);
}

TEST_F(PathRecordTest, CopiesOwnTheirKnots) {
  C3dPath path;
  FillFourKnots(path);
  C3dPath copy;
  copy.AppendKnots(PathKnot(), 2);
  ASSERT_EQ(path.CopyTo(&copy), 0);
  EXPECT_NE(copy.Knots(), path.Knots());
  ExpectSameKnots(path, copy);
  EXPECT_EQ(copy.PathFlagsWord(), path.PathFlagsWord());
  EXPECT_EQ(std::memcmp(&copy.GetLocalBounds(), &path.GetLocalBounds(), sizeof(C3dBox)), 0);

  C3dPath empty, target;
  target.SetPathFlags(C3dPath::kClosed, true);
  // The copy is refused, yet the target does not keep its old state: its closed flag is gone
  // afterwards.
  EXPECT_EQ(empty.CopyTo(&target), 1) << "a path without knots cannot be copied";
  EXPECT_EQ(target.PathFlagsWord(), 0);
}

// An edit runs from BeginPartEdit to EndPartEdit. In between, the geometry is locked, a second
// edit is refused, and edit.point gives direct access to the knot. A table that is also held
// elsewhere must be replaced by the path's own copy, or the write would show up in the other
// holder's knots.
TEST_F(PathRecordTest, EditingAKnotOfASharedTableCopiesTheTableFirst) {
  C3dPath path;
  FillFourKnots(path);
  CSharedSpool key;  // a shape key sharing the path's table
  key.ShareFrom(path.KnotHandle());
  // The two holders get different companion words, so the check for 77 later shows that the path's
  // own word was carried over to its new table.
  key.SetCompanion(0);
  path.KnotHandle().SetCompanion(77);
  CKnotTable* shared = path.Knots();
  ASSERT_EQ(key.ShareCount(), 2u);

  C3dPath::PartEdit edit;
  ASSERT_EQ(path.BeginPartEdit(C3dPath::kKnotPart, 1, edit), 0);
  EXPECT_TRUE(path.IsGeometryLocked());
  ASSERT_EQ(edit.locked, 1);
  EXPECT_EQ(edit.kind, C3dPath::kKnotPart);
  EXPECT_EQ(edit.index, 1);
  EXPECT_EQ(edit.element, &path);
  EXPECT_EQ(edit.point->tension, 0.1f) << "the knot read as a spline point";
  edit.point->x = 42.0;
  edit.point->bias = 0.5f;
  EXPECT_EQ(path.BeginPartEdit(C3dPath::kKnotPart, 2, edit), 1) << "one edit at a time";
  ASSERT_EQ(path.EndPartEdit(C3dPath::kKnotPart, true), 0);
  EXPECT_FALSE(path.IsGeometryLocked());

  EXPECT_NE(path.Knots(), shared);
  EXPECT_EQ(key.Block(), shared);
  EXPECT_EQ(key.ShareCount(), 1u);
  EXPECT_EQ(path.KnotHandle().Companion(), 77u) << "the companion word travels with the copy";
  PathKnot edited;
  ASSERT_TRUE(path.GetKnot(1, edited));
  EXPECT_EQ(edited.x, 42.0);
  EXPECT_EQ(edited.bias, 0.5f);
  {
    // The old table stays alive through the key's share, so the raw pointer can still be used
    // here.
    CHolder hold(shared);
    EXPECT_EQ(static_cast<CKnotTable*>(shared)->Items()[1].x, 1.0) << "the key keeps its knots";
  }
  // A table the path holds alone is edited where it is.
  CKnotTable* own = path.Knots();
  // With no other holder a copy would serve no purpose, so the table's address must stay the same
  // after the edit. The index is checked against the knots: with four of them, 3 is the last and 4
  // is refused.
  ASSERT_EQ(path.BeginPartEdit(C3dPath::kKnotPart, 0, edit), 0);
  ASSERT_EQ(path.EndPartEdit(C3dPath::kKnotPart, true), 0);
  EXPECT_EQ(path.Knots(), own);
  EXPECT_EQ(path.BeginPartEdit(C3dPath::kKnotPart, 4, edit), 16) << "no such knot";
}

}  // namespace
