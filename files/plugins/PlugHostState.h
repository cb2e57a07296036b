#pragma once
// The state the host table's slots share (internal to the plug-in host): the interface services
// and the import list, and the checks every document and mesh slot runs first.
#include <cstdint>

#include "plugins/include/tn_plugin.h"

class C3dObject;
class C3dTriMeshType2;
class CDocumentModel;
class CPluginServices;

namespace plughost {

struct State {
  CPluginServices* services = nullptr;
  C3dObject* importList[500] = {};
  int32_t importCount = 0;
};
State& Shared();

// The document behind a handle: only the current document is accepted.
CDocumentModel* Document(TnDocument* handle);
// Common checks of the mesh slots: 7 for a handle that is not the current document, 8 for a null
// object, 19 for one that is not a triangle mesh of the document's object table.
int32_t CheckMesh(TnDocument* handle, TnObject* object, CDocumentModel*& document, C3dTriMeshType2*& mesh);
// Takes the object out of the import list.
void Unlist(const C3dObject* object);

}  // namespace plughost
