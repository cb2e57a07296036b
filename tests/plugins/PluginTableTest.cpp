// The host table as plug-ins receive it: sizes, every slot filled, the fixed answers, and the
// math functions agreeing with the system's own.
#include "files/plugins/PlugHostTable.h"
#include "math/C3Vector.h"
#include "math/CMath.h"
#include "math/COstrumMath.h"
#include "objects/C3dGroupType.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "scene/CDocumentModel.h"

TEST(PluginHostTable, EverySlotIsFilledAndTheFixedAnswersHold) {
  TnHostTable table;
  // Zeroed first, so that a slot the setup skips stays null and is caught below; leftover stack
  // bytes could pass for a filled one.
  memset(&table, 0, sizeof table);
  InitPlugHostTable(table);
  EXPECT_EQ(table.abi_version, TN_PLUGIN_ABI_VERSION);
  EXPECT_EQ(table.size_bytes, 400u);
  EXPECT_EQ(table.slot_count, 46u);
  ASSERT_NE(table.math, nullptr);
  ASSERT_NE(table.plugin_dir, nullptr);
  void* slots[46];
  // The pointers start at byte 32, after the head of the table. With 8 bytes each, 46 slots take
  // 368 bytes, and 32 + 368 gives the 400 checked above.
  memcpy(slots, reinterpret_cast<const char*>(&table) + 32, sizeof slots);
  for (int k = 0; k < 46; ++k) EXPECT_NE(slots[k], nullptr) << "slot " << k;
  EXPECT_EQ(table.HostNotFound(), TN_ERR_NOT_FOUND);
  EXPECT_EQ(table.HostReserved6(), 0);
  EXPECT_EQ(table.HostReserved43(), 0);
  EXPECT_EQ(table.HostProgress("text", 1, 2), 0);

  // Starts as a non-null pointer, so the null seen after the refused call proves that the slot
  // cleared it.
  void* block = &table;
  EXPECT_EQ(table.HostAllocate(&block, 0), TN_ERR_NO_MEMORY);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(table.HostAllocate(&block, -5), TN_ERR_NO_MEMORY);
  ASSERT_EQ(table.HostAllocate(&block, 64), 0);
  ASSERT_NE(block, nullptr);
  // The last of the 64 bytes is read, to see that the block is zeroed up to its end.
  EXPECT_EQ(static_cast<uint8_t*>(block)[63], 0);
  EXPECT_EQ(table.HostFree(block), 0);
}

TEST(PluginHostTable, OnlyTheCurrentDocumentIsAccepted) {
  TnHostTable table;
  InitPlugHostTable(table);
  CDocumentModel current, other;
  CDocumentModel::SetCurrent(&current);
  auto* handle = reinterpret_cast<TnDocument*>(&current);
  auto* stranger = reinterpret_cast<TnDocument*>(&other);
  EXPECT_EQ(table.HostGetDocument(), handle);
  // Starts at -1, so a 0 afterwards was really written by the slot.
  int32_t n = -1;
  EXPECT_EQ(table.HostCountObjects(handle, &n), 0);
  EXPECT_EQ(n, 0);
  TnObject* made = nullptr;
  // A live document that is not the current one is refused just as null is.
  for (TnDocument* bad : {stranger, static_cast<TnDocument*>(nullptr)}) {
    EXPECT_EQ(table.HostCountObjects(bad, &n), TN_ERR_BAD_DOCUMENT);
    EXPECT_EQ(table.HostCreateObject(bad, TN_KIND_TRIMESH, &made), TN_ERR_BAD_DOCUMENT);
    EXPECT_EQ(table.HostClearImportList(bad), TN_ERR_BAD_DOCUMENT);
    EXPECT_EQ(table.HostFinishImport(bad), TN_ERR_BAD_DOCUMENT);
    // The mesh is null too, yet the answer names the document.
    EXPECT_EQ(table.HostFinishMesh(bad, nullptr), TN_ERR_BAD_DOCUMENT);
    EXPECT_EQ(table.HostSetMeshMaterial(bad, nullptr, 1, 1), TN_ERR_BAD_DOCUMENT);
  }
  // The refused creations left the result pointer alone and added nothing to the other document.
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(other.Objects().Count(), 0u);
  // The current document is a plain pointer to a local, so it is reset before that local goes out
  // of scope.
  CDocumentModel::SetCurrent(nullptr);
}

TEST(PluginMathTable, FunctionsAgreeWithTheSystemStatics) {
  const TnMathTable& m = PlugMathTable();
  EXPECT_EQ(m.function_count, 69u);
  EXPECT_EQ(m.size_bytes, sizeof(TnMathTable));
  // The high word of a signed product: -1 * 1 has all 64 bits set, so its upper half is -1. The
  // unsigned one below gives 0x1FFFFFFFE, whose upper half is 1.
  EXPECT_EQ(m.system.mulhw(-1, 1), -1);
  EXPECT_EQ(m.kernel.mulhwu(0xFFFFFFFFu, 2), 1u);
  double f = 0;
  int32_t n = 0;
  // Splitting rounds down, not toward zero: -2.5 is -3 + 0.5, so the fraction stays positive.
  m.system.split1d(-2.5, &f, &n);
  EXPECT_EQ(n, -3);
  EXPECT_DOUBLE_EQ(f, 0.5);
  for (uint32_t a : {0u, 7u, 300u}) {
    EXPECT_EQ(m.system.uiunoise3(a, a + 1, a + 2), CMath::uiunoise_(a, a + 1, a + 2));
    EXPECT_EQ(m.kernel.srgnoise2(a, 9), COstrumMath::srgnoise_(a, 9));
  }
  EXPECT_DOUBLE_EQ(m.kernel.gain(0.5, 0.3), COstrumMath::gain_(0.5, 0.3));
  EXPECT_FLOAT_EQ(m.system.bstep(5, 0, 10, 0, 1), 0.5f);

  // A plug-in's seed draws the same sequence as the system's generator and is left advanced.
  TnRndSeed seed{1, 2, 3};
  // Both seeds start alike, and after four draws every field must still match. The dice call then
  // continues from that advanced state, on both sides.
  CRndSeed mine{1, 2, 3};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m.randomu(&seed), CMath::randomu_(mine));
  EXPECT_EQ(seed.value, mine.value);
  EXPECT_EQ(seed.counter, mine.counter);
  EXPECT_EQ(seed.accumulator, mine.accumulator);
  EXPECT_EQ(m.dice(6, &seed), CMath::dice_(6, mine));

  const float a[3] = {1, 0, 0}, b[3] = {0, 1, 0};
  float c[3] = {0, 0, 0};
  // The x axis crossed with the y axis gives the z axis, so c[2] is 1; swapped arguments would
  // give -1.
  m.cross(a, b, c);
  EXPECT_EQ(c[2], 1.0f);
}

TEST(PluginHostTable, MeshSlotsTakeOnlyMeshesOfTheDocumentsTable) {
  TnHostTable table;
  InitPlugHostTable(table);
  CDocumentModel document;
  CDocumentModel::SetCurrent(&document);
  TnDocument* doc = table.HostGetDocument();
  TnObject* mesh = nullptr;
  ASSERT_EQ(table.HostCreateObject(doc, TN_KIND_TRIMESH, &mesh), 0);
  int32_t n = -1;
  EXPECT_EQ(table.HostCountElements(doc, TN_KIND_TRIMESH, &n), 0);
  EXPECT_EQ(n, 1);
  // A kind with no elements is not an error: the call succeeds and writes 0.
  EXPECT_EQ(table.HostCountElements(doc, TN_FOURCC('s', 'p', 'h', 'r'), &n), 0);
  EXPECT_EQ(n, 0);
  TnObject* item = nullptr;
  EXPECT_EQ(table.HostGetListItem(doc, 0, &item), 0);
  EXPECT_EQ(item, mesh);

  // A group of the table, and a mesh that the table does not hold.
  C3dObject* group = C3dGroupType::Create();
  // The group is entered in the document's elements and then in its object table, so only its kind
  // can make the mesh slots refuse it.
  ASSERT_EQ(document.Elements().Add(group), 0);
  ASSERT_TRUE(document.Objects().Append(group, 1));
  // No document takes this mesh, so the test owns it. It has the right kind but is not in the
  // table, and gets the same answer as the group.
  std::unique_ptr<C3dObject> loose(C3dTriMeshType2::Create());
  const float p[3] = {0, 0, 0}, q[3] = {1, 0, 0}, r[3] = {0, 1, 0};
  for (TnObject* bad : {ToPlugObject(group), ToPlugObject(loose.get())}) {
    EXPECT_EQ(table.HostAddTriangle(doc, bad, nullptr, p, q, r), TN_ERR_NOT_A_MESH);
    EXPECT_EQ(table.HostFinishMesh(doc, bad), TN_ERR_NOT_A_MESH);
    EXPECT_EQ(table.HostSetTriangleUV(doc, bad, 0, p, q, r), TN_ERR_NOT_A_MESH);
  }
  int32_t face = -1;
  // The third array may be null, and the new face's index comes back through the pointer.
  ASSERT_EQ(table.HostAddTriangle(doc, mesh, &face, p, q, nullptr), 0);
  EXPECT_EQ(face, 0);
  // The mesh has only face 0, so 1 is the first index out of range.
  EXPECT_EQ(table.HostSetTriangleNormals(doc, mesh, 1, p, nullptr, nullptr), TN_ERR_BAD_FACE);
  // Deleting takes the mesh out of the table and the import list; a second delete finds nothing.
  ASSERT_EQ(PlugImportCount(), 1);
  EXPECT_EQ(table.HostDeleteObject(doc, mesh), 0);
  EXPECT_EQ(PlugImportCount(), 0);
  // The one object left is the group.
  EXPECT_EQ(document.Objects().Count(), 1u);
  EXPECT_EQ(table.HostDeleteObject(doc, mesh), 0);
  // The import list is reached without naming a document, so it is emptied here rather than left
  // to end with this one.
  ClearPlugImportList();
  CDocumentModel::SetCurrent(nullptr);
}
