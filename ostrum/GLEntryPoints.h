#pragma once
// The off-screen GL library's entry points, loaded when the first context is made rather than
// linked: the library brings in a large compiler library whose start-up every process would pay,
// though most (the tests of the model, the command-line tools) never draw.
#include <GL/osmesa.h>

struct GLEntryPoints {
  OSMesaContext (*CreateContextExt)(GLenum, GLint, GLint, GLint, OSMesaContext) = nullptr;
  void (*DestroyContext)(OSMesaContext) = nullptr;
  GLboolean (*MakeCurrent)(OSMesaContext, void*, GLenum, GLsizei, GLsizei) = nullptr;
  void (*PixelStore)(GLint, GLint) = nullptr;

  void (*Begin)(GLenum) = nullptr;
  void (*BlendFunc)(GLenum, GLenum) = nullptr;
  void (*Clear)(GLbitfield) = nullptr;
  void (*ClearColor)(GLclampf, GLclampf, GLclampf, GLclampf) = nullptr;
  void (*Color4f)(GLfloat, GLfloat, GLfloat, GLfloat) = nullptr;
  void (*DepthFunc)(GLenum) = nullptr;
  void (*Disable)(GLenum) = nullptr;
  void (*EdgeFlag)(GLboolean) = nullptr;
  void (*Enable)(GLenum) = nullptr;
  void (*End)() = nullptr;
  void (*Finish)() = nullptr;
  void (*FrontFace)(GLenum) = nullptr;
  void (*Hint)(GLenum, GLenum) = nullptr;
  void (*LightModelfv)(GLenum, const GLfloat*) = nullptr;
  void (*LightModeli)(GLenum, GLint) = nullptr;
  void (*Lightf)(GLenum, GLenum, GLfloat) = nullptr;
  void (*Lightfv)(GLenum, GLenum, const GLfloat*) = nullptr;
  void (*LineStipple)(GLint, GLushort) = nullptr;
  void (*LineWidth)(GLfloat) = nullptr;
  void (*LoadMatrixf)(const GLfloat*) = nullptr;
  void (*Materialf)(GLenum, GLenum, GLfloat) = nullptr;
  void (*Materialfv)(GLenum, GLenum, const GLfloat*) = nullptr;
  void (*MatrixMode)(GLenum) = nullptr;
  void (*Normal3f)(GLfloat, GLfloat, GLfloat) = nullptr;
  void (*PointSize)(GLfloat) = nullptr;
  void (*PolygonMode)(GLenum, GLenum) = nullptr;
  void (*ShadeModel)(GLenum) = nullptr;
  void (*Vertex3f)(GLfloat, GLfloat, GLfloat) = nullptr;
  void (*Viewport)(GLint, GLint, GLsizei, GLsizei) = nullptr;

  // The entry points, loaded on the first call (thread-safe); null when the library or one of
  // its entry points is missing, and then every later call answers null too.
  static const GLEntryPoints* Get();
};
