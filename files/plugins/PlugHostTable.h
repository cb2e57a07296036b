#pragma once
// The table of host services that every plug-in call receives: memory, document facts and the
// building of triangle meshes in the open document, down to the finished import. Filled once by
// InitPlugHostTable; only the progress slot changes afterwards.
#include <cstdint>

#include "plugins/include/tn_plugin.h"

class C3dObject;
class CPluginServices;

void InitPlugHostTable(TnHostTable& table);
// The math functions handed to plug-ins.
const TnMathTable& PlugMathTable();

// The interface services the slots use (the selection and grouping of the import); null leaves
// those steps out.
void SetPlugHostServices(CPluginServices* services);
// The import list, shared by all imports of the process.
void ClearPlugImportList();
int32_t PlugImportCount();
C3dObject* PlugImportItem(int32_t index);

// The handles plug-ins see.
inline TnObject* ToPlugObject(C3dObject* object) { return reinterpret_cast<TnObject*>(object); }
