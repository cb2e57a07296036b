/*
 * Opens the off-screen GL library at run time and fills a table of function pointers from it,
 * which drawing code reaches through Get(). Loading is all or nothing, so a caller that gets a
 * table can call its members without testing each one for null.
 */
#include "ostrum/GLEntryPoints.h"

#include <dlfcn.h>

#include <memory>

namespace {

// Every entry point is found, or none is used.
template <class Fn>
bool Find(void* library, const char* name, Fn& out) {
  // dlsym returns an untyped address, so the cast trusts that the member's declared signature
  // matches the named function.
  out = reinterpret_cast<Fn>(dlsym(library, name));
  return out != nullptr;
}

// RTLD_NOW makes unresolved symbols fail here rather than in the middle of drawing, and RTLD_LOCAL
// keeps the library's names from resolving symbols in libraries loaded later.
std::unique_ptr<GLEntryPoints> Load() {
  // The library stays loaded for the life of the process: contexts may live until its end.
  void* library = dlopen(TARNVALE_OSMESA_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  auto gl = std::make_unique<GLEntryPoints>();
  // The chain stops at the first missing name and leaves the later pointers null; the partly
  // filled table is then dropped.
  const bool found =
      Find(library, "OSMesaCreateContextExt", gl->CreateContextExt) &&
      Find(library, "OSMesaDestroyContext", gl->DestroyContext) &&
      Find(library, "OSMesaMakeCurrent", gl->MakeCurrent) &&
      Find(library, "OSMesaPixelStore", gl->PixelStore) && Find(library, "glBegin", gl->Begin) &&
      Find(library, "glBlendFunc", gl->BlendFunc) && Find(library, "glClear", gl->Clear) &&
      Find(library, "glClearColor", gl->ClearColor) && Find(library, "glColor4f", gl->Color4f) &&
      Find(library, "glDepthFunc", gl->DepthFunc) && Find(library, "glDisable", gl->Disable) &&
      Find(library, "glEdgeFlag", gl->EdgeFlag) && Find(library, "glEnable", gl->Enable) &&
      Find(library, "glEnd", gl->End) && Find(library, "glFinish", gl->Finish) &&
      Find(library, "glFrontFace", gl->FrontFace) && Find(library, "glHint", gl->Hint) &&
      Find(library, "glLightModelfv", gl->LightModelfv) && Find(library, "glLightModeli", gl->LightModeli) &&
      Find(library, "glLightf", gl->Lightf) && Find(library, "glLightfv", gl->Lightfv) &&
      Find(library, "glLineStipple", gl->LineStipple) && Find(library, "glLineWidth", gl->LineWidth) &&
      Find(library, "glLoadMatrixf", gl->LoadMatrixf) && Find(library, "glMaterialf", gl->Materialf) &&
      Find(library, "glMaterialfv", gl->Materialfv) && Find(library, "glMatrixMode", gl->MatrixMode) &&
      Find(library, "glNormal3f", gl->Normal3f) && Find(library, "glPointSize", gl->PointSize) &&
      Find(library, "glPolygonMode", gl->PolygonMode) && Find(library, "glShadeModel", gl->ShadeModel) &&
      Find(library, "glVertex3f", gl->Vertex3f) && Find(library, "glViewport", gl->Viewport);
  if (!found) {
    // The handle is closed only on this path. After success it must stay open, since the table's
    // pointers lead into the library.
    dlclose(library);
    return nullptr;
  }
  return gl;
}

}  // namespace

const GLEntryPoints* GLEntryPoints::Get() {
  // The static owns the table, so callers borrow the pointer and must not free it.
  static const std::unique_ptr<GLEntryPoints> loaded = Load();
  return loaded.get();
}
