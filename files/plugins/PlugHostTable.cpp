// The host table's document, memory and object slots, and the table itself.
#include "files/plugins/PlugHostTable.h"

#include <iterator>

#include "files/plugins/PlugHostState.h"
#include "files/plugins/PlugMeshSlots.h"
#include "files/plugins/CPluginServices.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "quorl/CMemPool.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/CDocumentModel.h"

namespace plughost {

// The state is built on the first call and is the same object for the whole process, so the slots
// here and the mesh slots see one import list.
State& Shared() {
  static State state;
  return state;
}

// The handle is only compared as an address, never followed, so a handle to a closed document is
// refused without touching its memory.
CDocumentModel* Document(TnDocument* handle) {
  CDocumentModel* current = CDocumentModel::Current();
  return handle && reinterpret_cast<CDocumentModel*>(handle) == current ? current : nullptr;
}

// The document is set as soon as the handle is accepted, but the mesh only on TN_OK; callers must
// not use it after another result.
int32_t CheckMesh(TnDocument* handle, TnObject* object, CDocumentModel*& document, C3dTriMeshType2*& mesh) {
  document = Document(handle);
  if (!document) return TN_ERR_BAD_DOCUMENT;
  if (!object) return TN_ERR_NULL_MESH;
  // Only a pointer the document's table holds is ever dereferenced.
  C3dObject* listed = reinterpret_cast<C3dObject*>(object);
  if (document->Objects().IndexOf(listed) < 0 || listed->GetFamily() != C3dObject::kFamily ||
      listed->GetKind() != C3dTriMeshType2::kKind)
    return TN_ERR_NOT_A_MESH;
  mesh = static_cast<C3dTriMeshType2*>(listed);
  return TN_OK;
}

// Closes the gap and keeps the order of the rest: removing A from A, B, C leaves B, C, null and a
// count of 2. An object that is not listed changes nothing.
void Unlist(const C3dObject* object) {
  plughost::State& s = Shared();
  for (int32_t i = 0; i < s.importCount; ++i) {
    if (s.importList[i] != object) continue;
    for (int32_t j = i + 1; j < s.importCount; ++j) s.importList[j - 1] = s.importList[j];
    s.importList[--s.importCount] = nullptr;
    return;
  }
}

}  // namespace plughost

using namespace plughost;

namespace {

int32_t Unused() { return TN_OK; }
int32_t NotFound() { return TN_ERR_NOT_FOUND; }
int32_t NoProgress(const char*, int32_t, int32_t) { return TN_OK; }

TnDocument* GetDocument() { return reinterpret_cast<TnDocument*>(CDocumentModel::Current()); }

// A size of zero or less stores null and reports TN_ERR_NO_MEMORY, the same answer as a failed
// allocation.
int32_t Allocate(void** out, int32_t size) {
  if (!out) return TN_ERR_NO_MEMORY;
  *out = size > 0 ? CMemPool::Objects()->Allocate(size_t(size)) : nullptr;
  return *out ? TN_OK : TN_ERR_NO_MEMORY;
}

// The block must come from Allocate, because it goes back to the same pool. Null is accepted and
// does nothing.
int32_t Free(void* block) {
  if (block) CMemPool::Objects()->Dispose(block);
  return TN_OK;
}

int32_t CountObjects(TnDocument* handle, int32_t* out) {
  CDocumentModel* document = Document(handle);
  if (!document) return TN_ERR_BAD_DOCUMENT;
  if (out) *out = int32_t(document->Objects().Count());
  return TN_OK;
}

// This counts in the element table, not in the object table that CountObjects uses. The count is
// handed out even when CountKind reports an error, which is why it starts at zero.
int32_t CountElements(TnDocument* handle, uint32_t kind, int32_t* out) {
  CDocumentModel* document = Document(handle);
  if (!document) return TN_ERR_BAD_DOCUMENT;
  uint32_t count = 0;
  const int32_t r = document->Elements().CountKind(C3dObject::kFamily, kind, count);
  if (out) *out = int32_t(count);
  return r;
}

int32_t GetListItem(TnDocument* handle, int32_t index, TnObject** out) {
  if (out) *out = nullptr;
  CDocumentModel* document = Document(handle);
  if (!document) return TN_ERR_BAD_DOCUMENT;
  // The negative test comes before the cast, which would turn -1 into a huge unsigned index.
  if (index < 0 || uint32_t(index) >= document->Objects().Count()) return TN_ERR_BAD_FACE;
  if (out) *out = ToPlugObject(document->Objects().At(uint32_t(index)));
  return TN_OK;
}

// A new mesh's material: a copy of the document's default material.
C3dBaseMaterial* NewMaterial() {
  C3dBaseMaterial* material = C3dBaseMaterial::Create();
  if (!material) return nullptr;
  // Without services there is no default to copy, and the material stays as Create made it.
  const C3dBaseMaterial* source = Shared().services ? Shared().services->DefaultMaterial() : nullptr;
  if (source && material->CopyFrom(*source) != TN_OK) {
    delete material;
    return nullptr;
  }
  return material;
}

// Makes an empty mesh, enters it in the element table and then the object table, gives it a
// material and puts it on the import list. The output is cleared first, so a failure leaves the
// plug-in with null.
int32_t CreateObject(TnDocument* handle, uint32_t kind, TnObject** out) {
  if (out) *out = nullptr;
  CDocumentModel* document = Document(handle);
  if (!document) return TN_ERR_BAD_DOCUMENT;
  if (kind != C3dTriMeshType2::kKind) return TN_ERR_WRONG_KIND;
  C3dObject* mesh = C3dTriMeshType2::Create();
  if (!mesh) return TN_ERR_NO_MEMORY;
  if (!mesh->IsValid()) {
    delete mesh;
    return TN_ERR_NOT_VALID;
  }
  // Until this succeeds the mesh belongs to this function and is deleted directly. Afterwards the
  // element table knows it, so undoing goes through DeleteElement.
  int32_t r = document->Elements().Add(mesh, CElementTable::kEntryWord1, 0, 0);
  if (r != TN_OK) {
    delete mesh;
    return r;
  }
  mesh->SetDefaults();
  mesh->SetFlags(C3dObject::kSelected, true);
  C3dBaseMaterial* material = NewMaterial();
  // The mesh does not have the material yet, so on failure the two are released separately. With
  // no material the Append is skipped, and deleting null does nothing.
  if (!material || !document->Objects().Append(mesh, 1)) {
    delete material;
    DeleteElement(mesh);
    return TN_ERR_NO_MEMORY;
  }
  mesh->SetMaterial(material);
  plughost::State& s = Shared();
  // The list holds 500 entries. A mesh beyond that is still created and returned, but
  // FinishImport, which works from the list, passes over it.
  if (s.importCount < int32_t(std::size(s.importList))) s.importList[s.importCount++] = mesh;
  if (out) *out = ToPlugObject(mesh);
  return TN_OK;
}

// The pointer is only compared with table entries until a match is found, so an unknown object is
// left alone and still gives TN_OK. The object table, import list and selection all drop the
// pointer before DeleteElement, so none of them keeps one to a deleted object.
int32_t DeleteObject(TnDocument* handle, TnObject* object) {
  CDocumentModel* document = Document(handle);
  if (!document) return TN_ERR_BAD_DOCUMENT;
  if (!object) return TN_ERR_WRONG_KIND;
  C3dObject* target = reinterpret_cast<C3dObject*>(object);
  CObjectTable& objects = document->Objects();
  for (uint32_t i = objects.Count(); i-- > 0;) {
    if (objects.At(i) != target) continue;
    objects.RemoveAt(i, 1);
    Unlist(target);
    CDynArray<C3dObject*>& selection = document->Selection();
    // Running backwards means a removal shifts only entries already looked at.
    for (uint32_t j = selection.Count(); j-- > 0;)
      if (selection[j] == target) selection.Remove(j, 1);
    DeleteElement(target);
    return TN_OK;
  }
  return TN_OK;
}

// Only the list is emptied; the meshes stay in the document.
int32_t ClearImportList(TnDocument* handle) {
  if (!Document(handle)) return TN_ERR_BAD_DOCUMENT;
  ClearPlugImportList();
  return TN_OK;
}

}  // namespace

void InitPlugHostTable(TnHostTable& t) {
  TnHostReservedFn* reserved[] = {&t.HostReserved6,  &t.HostReserved7,  &t.HostReserved10, &t.HostReserved11,
                                  &t.HostReserved12, &t.HostReserved13, &t.HostReserved14, &t.HostReserved15,
                                  &t.HostReserved17, &t.HostReserved18, &t.HostReserved19, &t.HostReserved20,
                                  &t.HostReserved21, &t.HostReserved22, &t.HostReserved23, &t.HostReserved31,
                                  &t.HostReserved32, &t.HostReserved33, &t.HostReserved34, &t.HostReserved35,
                                  &t.HostReserved36, &t.HostReserved37, &t.HostReserved38, &t.HostReserved39,
                                  &t.HostReserved40, &t.HostReserved41, &t.HostReserved42, &t.HostReserved43};
  // Each reserved slot gets a function that does nothing and returns TN_OK, so calling one does
  // not go through a null pointer.
  for (TnHostReservedFn* slot : reserved) *slot = Unused;
  t.abi_version = TN_PLUGIN_ABI_VERSION;
  t.size_bytes = sizeof(TnHostTable);
  t.slot_count = TN_HOST_SLOT_COUNT;
  t.reserved = 0;
  t.math = &PlugMathTable();
  t.plugin_dir = "";
  t.HostGetDocument = GetDocument;
  t.HostAllocate = Allocate;
  t.HostFree = Free;
  t.HostCountObjects = CountObjects;
  t.HostCountElements = CountElements;
  t.HostGetListItem = GetListItem;
  t.HostCreateObject = CreateObject;
  t.HostDeleteObject = DeleteObject;
  t.HostSetMeshMaterial = SetMeshMaterial;
  t.HostClearImportList = ClearImportList;
  t.HostFinishImport = FinishImport;
  t.HostFinishMesh = FinishMesh;
  t.HostAddTriangle = AddTriangle;
  t.HostSetTriangleVertices = SetTriangleVertices;
  t.HostSetTriangleNormals = SetTriangleNormals;
  t.HostSetTriangleUV = SetTriangleUV;
  t.HostNotFound = NotFound;
  // Gives the slot a callable function until another one is put there.
  t.HostProgress = NoProgress;
}

// The pointer is kept but not owned: the services must outlive their use by the slots, or be
// replaced with null first.
void SetPlugHostServices(CPluginServices* services) { Shared().services = services; }

void ClearPlugImportList() {
  plughost::State& s = Shared();
  for (C3dObject*& item : s.importList) item = nullptr;
  s.importCount = 0;
}

int32_t PlugImportCount() { return Shared().importCount; }

// An index outside the current count gives null, so a caller may walk the list without asking for
// the count.
C3dObject* PlugImportItem(int32_t index) {
  return index >= 0 && index < Shared().importCount ? Shared().importList[index] : nullptr;
}
