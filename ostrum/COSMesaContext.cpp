/*
 * Draws lines, points and triangles into a pixel buffer in memory through an OSMesa context. A
 * drawing call makes its context current, compares the wanted settings with a copy of what OpenGL
 * was last sent, sends the differences and then passes the vertices. Lines leave their batch open
 * so that further lines can join it. OpenGL accepts little but vertex data between Begin and End,
 * so other work has to close the batch first. One pointer shared by the contexts names the one in
 * use, and only that one can have an open batch.
 */
#include "ostrum/COSMesaContext.h"

#include <GL/osmesa.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "ostrum/COstrum.h"
#include "ostrum/GLEntryPoints.h"

// What OpenGL was last told, so that only changes are sent.
struct COSMesaState {
  OSMesaContext context = nullptr;
  // While false, Sync sends settings without trusting the copies below, which start out as mere
  // defaults.
  bool synced = false;  // nothing has been sent yet
  bool lit = false;
  COstrumDrawState state;
  CMatrix modelView;
  CMatrix projection;
  CMatrix view;
  COstrumLight lights[CContextBase::kLightCount];
  CRGBAColor ambientLight;
};

namespace {

// Only reached through a context, which exists only where the entry points loaded.
const GLEntryPoints& GL() { return *GLEntryPoints::Get(); }

// No lock guards it, so contexts must not be used from several threads at once.
COSMesaContext* gCurrent = nullptr;  // the context OpenGL draws into now

// Four bytes a pixel, set to zero by the trailing (): 640 x 480 takes 1228800 bytes. Null when
// memory runs out, which callers must check.
std::unique_ptr<uint8_t[]> NewPixels(int width, int height) {
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size_t(width) * size_t(height) * 4]());
}

void SendColor(GLenum what, const CRGBAColor& c) {
  const GLfloat v[4] = {c.r, c.g, c.b, c.a};
  GL().Materialfv(GL_FRONT_AND_BACK, what, v);
}

// Positions and directions are taken through the model-view matrix in force, so Sync loads the
// view matrix before calling this.
void SendLight(int index, const COstrumLight& light) {
  const GLenum id = GLenum(GL_LIGHT0 + index);
  if (!light.enabled) {
    // The other values may stay out of date: switching the light on again is a change, and then
    // all of them are sent.
    GL().Disable(id);
    return;
  }
  GL().Enable(id);
  // Lights add no ambient part of their own; it comes from the light model's single ambient
  // colour, set in Sync.
  const GLfloat none[4] = {0, 0, 0, 1};
  const GLfloat diffuse[4] = {light.diffuse.r, light.diffuse.g, light.diffuse.b, light.diffuse.a};
  const GLfloat specular[4] = {light.specular.r, light.specular.g, light.specular.b, light.specular.a};
  GL().Lightfv(id, GL_AMBIENT, none);
  GL().Lightfv(id, GL_DIFFUSE, diffuse);
  GL().Lightfv(id, GL_SPECULAR, specular);
  if (light.positional) {
    const GLfloat position[4] = {light.position.x, light.position.y, light.position.z, 1};
    const GLfloat direction[3] = {light.direction.x, light.direction.y, light.direction.z};
    GL().Lightfv(id, GL_POSITION, position);
    GL().Lightfv(id, GL_SPOT_DIRECTION, direction);
    // OpenGL takes a spot's half-angle in degrees up to 90, or 180 for light all round.
    const float degrees = light.cutoff * 57.29577951f;
    // 0.5 radians are sent as about 28.6 degrees; 2 radians would be about 114.6 and become 180.
    GL().Lightf(id, GL_SPOT_CUTOFF, degrees > 90.0f || degrees < 0.0f ? 180.0f : degrees);
    GL().Lightf(id, GL_SPOT_EXPONENT, std::clamp(light.exponent, 0.0f, 128.0f));
  } else {
    // A parallel light is placed at infinity on the side it comes from.
    const GLfloat towards[4] = {-light.direction.x, -light.direction.y, -light.direction.z, 0};
    GL().Lightfv(id, GL_POSITION, towards);
    // The same light may have been a spot before, and its old cone would otherwise remain. At 180
    // degrees OpenGL also ignores the spot exponent.
    GL().Lightf(id, GL_SPOT_CUTOFF, 180.0f);
  }
  GL().Lightf(id, GL_CONSTANT_ATTENUATION, light.attenuation[0]);
  GL().Lightf(id, GL_LINEAR_ATTENUATION, light.attenuation[1]);
  GL().Lightf(id, GL_QUADRATIC_ATTENUATION, light.attenuation[2]);
}

void Enable(GLenum what, bool on) {
  if (on)
    GL().Enable(what);
  else
    GL().Disable(what);
}

}  // namespace

// Any failure returns null, and the destructor then releases what was already made. On success the
// new context is left current.
std::unique_ptr<COSMesaContext> COSMesaContext::Create(int width, int height, int32_t type) {
  if (!COstrum::IsInitialized() || !GLEntryPoints::Get()) return nullptr;
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return nullptr;
  std::unique_ptr<COSMesaContext> c(new (std::nothrow) COSMesaContext());
  if (!c) return nullptr;
  c->gl_.reset(new (std::nothrow) COSMesaState());
  c->pixels_ = NewPixels(width, height);
  if (!c->gl_ || !c->pixels_) return nullptr;
  c->width_ = width;
  c->height_ = height;
  c->SetContextType(type);
  // Pixels are stored as red, green, blue, alpha bytes, with 24 bits of depth and no stencil or
  // accumulation buffer.
  c->gl_->context = GL().CreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
  if (!c->gl_->context || !c->MakeCurrent()) return nullptr;
  // These settings are sent once here because Sync does not track them. Without normalising, a
  // scaled model would also scale its normals and so its brightness.
  GL().Enable(GL_NORMALIZE);  // model matrices may scale
  GL().BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  GL().LightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  return c;
}

COSMesaContext::~COSMesaContext() {
  // Create may give up before the state exists.
  if (!gl_) return;
  if (gCurrent == this) {
    EndBatch();
    // OpenGL must let go of the pixel buffer before it is freed, which happens when the members
    // are destroyed after this body.
    GL().MakeCurrent(nullptr, nullptr, 0, 0, 0);
    gCurrent = nullptr;
  }
  if (gl_->context) GL().DestroyContext(gl_->context);
}

bool COSMesaContext::MakeCurrent() {
  if (gCurrent == this) return true;
  // The other context's batch has to be closed while that context is still bound, since End acts
  // on the current one.
  if (gCurrent) gCurrent->EndBatch();
  if (!GL().MakeCurrent(gl_->context, pixels_.get(), GL_UNSIGNED_BYTE, width_, height_)) {
    // Cleared so that the next call binds again instead of taking the early return.
    gCurrent = nullptr;
    return false;
  }
  GL().PixelStore(OSMESA_Y_UP, 0);  // row 0 is the top row
  GL().Viewport(0, 0, width_, height_);
  gCurrent = this;
  return true;
}

// The new buffer is bound before the old one is released, so OpenGL never holds a freed buffer,
// and the size members change only on success. The old picture is not copied across. An unchanged
// size returns at once and leaves the picture as it is.
bool COSMesaContext::Resize(int width, int height) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
  if (width == width_ && height == height_) return true;
  std::unique_ptr<uint8_t[]> fresh = NewPixels(width, height);
  if (!fresh) return false;
  if (gCurrent) gCurrent->EndBatch();  // whichever context draws now finishes its lines
  if (!GL().MakeCurrent(gl_->context, fresh.get(), GL_UNSIGNED_BYTE, width, height)) {
    gCurrent = nullptr;  // the next drawing binds the old buffer again
    return false;
  }
  pixels_ = std::move(fresh);
  width_ = width;
  height_ = height;
  GL().PixelStore(OSMESA_Y_UP, 0);
  GL().Viewport(0, 0, width_, height_);
  gCurrent = this;
  return true;
}

// Tells whether an open line batch may go on. Unlit drawing skips the view and light comparison,
// so moving a light does not break up a run of lines.
bool COSMesaContext::InSync(bool lit) const {
  const COSMesaState& s = *gl_;
  if (!s.synced || s.lit != lit || !(s.state == state_) || !(s.projection == EffectiveProjection()) ||
      !(s.modelView == CMatrix::Product(model_.Top(), view_)))
    return false;
  if (!lit) return true;
  if (!(s.view == view_) || !(s.ambientLight == ambientLight_)) return false;
  for (int i = 0; i < kLightCount; ++i)
    if (!(s.lights[i] == lights_[i])) return false;
  return true;
}

// Must not run while a batch is open, as these calls are not allowed between Begin and End. The
// draw colour is not sent here; the drawing methods send it after this call.
void COSMesaContext::Sync(bool lit) {
  COSMesaState& s = *gl_;
  // Taken before synced is cleared further down, so that clearing it resends only the model-view
  // matrix and not every setting.
  const bool all = !s.synced;
  const COstrumDrawState& d = state_;

  const CMatrix projection = EffectiveProjection();
  if (all || !(s.projection == projection)) {
    GL().MatrixMode(GL_PROJECTION);
    GL().LoadMatrixf(&projection.m[0][0]);
    s.projection = projection;
  }
  // The view counts as a light change because OpenGL stores lights in camera space. While drawing
  // unlit, changed lights are neither sent nor copied, so the difference stays to be found by a
  // later lit drawing.
  bool lightsChanged = all || !(s.view == view_) || !(s.ambientLight == ambientLight_);
  for (int i = 0; i < kLightCount && !lightsChanged; ++i) lightsChanged = !(s.lights[i] == lights_[i]);
  GL().MatrixMode(GL_MODELVIEW);
  if (lit && lightsChanged) {
    // OpenGL places lights through the model-view matrix in force: ours are in world space.
    GL().LoadMatrixf(&view_.m[0][0]);
    for (int i = 0; i < kLightCount; ++i) SendLight(i, lights_[i]);
    const GLfloat ambient[4] = {ambientLight_.r, ambientLight_.g, ambientLight_.b, ambientLight_.a};
    GL().LightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    s.view = view_;
    s.ambientLight = ambientLight_;
    std::copy(lights_, lights_ + kLightCount, s.lights);
    s.synced = false;  // the model-view matrix must be sent again below
  }
  // Model first, then view, as points are row vectors.
  const CMatrix modelView = CMatrix::Product(model_.Top(), view_);
  if (!s.synced || !(s.modelView == modelView)) {
    GL().LoadMatrixf(&modelView.m[0][0]);
    s.modelView = modelView;
  }

  const COstrumDrawState& o = s.state;
  if (all || lit != s.lit) Enable(GL_LIGHTING, lit);
  if (all || !(o.material == d.material)) {
    SendColor(GL_AMBIENT, d.material.ambient);
    SendColor(GL_DIFFUSE, d.material.diffuse);
    SendColor(GL_SPECULAR, d.material.specular);
    SendColor(GL_EMISSION, d.material.emission);
    // OpenGL's exponent runs from 0 to 128, so a shininess of 0.25 becomes 32.
    GL().Materialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(d.material.shininess, 0.0f, 1.0f) * 128.0f);
  }
  if (all || o.stippleFactor != d.stippleFactor || o.stipplePattern != d.stipplePattern) {
    GL().LineStipple(d.stippleFactor, d.stipplePattern);
    // All sixteen bits set is an unbroken line, which needs no stippling.
    Enable(GL_LINE_STIPPLE, d.stipplePattern != 0xFFFF);
  }
  if (all || o.lineWidth != d.lineWidth) GL().LineWidth(d.lineWidth);
  if (all || o.pointSize != d.pointSize) GL().PointSize(d.pointSize);
  if (all || o.depthFunction != d.depthFunction) GL().DepthFunc(GLenum(d.depthFunction));
  if (all || o.depthTest != d.depthTest) Enable(GL_DEPTH_TEST, d.depthTest);
  if (all || o.blending != d.blending) Enable(GL_BLEND, d.blending);
  if (all || o.smoothShading != d.smoothShading) GL().ShadeModel(d.smoothShading ? GL_SMOOTH : GL_FLAT);
  if (all || o.polygonMode[0] != d.polygonMode[0])
    GL().PolygonMode(GL_BACK, d.polygonMode[0] == kOutlines ? GL_LINE : GL_FILL);
  if (all || o.polygonMode[1] != d.polygonMode[1])
    GL().PolygonMode(GL_FRONT, d.polygonMode[1] == kOutlines ? GL_LINE : GL_FILL);
  if (all || o.windingFlag != d.windingFlag) GL().FrontFace(d.windingFlag ? GL_CCW : GL_CW);
  if (all || o.lineSmooth != d.lineSmooth || o.lineSmoothHint != d.lineSmoothHint) {
    Enable(GL_LINE_SMOOTH, d.lineSmooth);
    GL().Hint(GL_LINE_SMOOTH_HINT, GLenum(d.lineSmoothHint));
  }
  if (all || o.roundPoints != d.roundPoints) Enable(GL_POINT_SMOOTH, d.roundPoints);
  if (all || o.dither != d.dither) Enable(GL_DITHER, d.dither);

  // The copy is replaced only after the comparisons above, which still read the old values through
  // o.
  s.state = d;
  s.lit = lit;
  s.synced = true;
}

void COSMesaContext::EndBatch() {
  if (!lineBatchOpen_) return;
  GL().End();
  lineBatchOpen_ = false;
}

// Three lines with the same settings make one Begin and six vertices, with no End yet. The colour
// goes out only when a batch opens, so joining one relies on the state comparison in InSync.
void COSMesaContext::DrawLine(const CPosition& from, const CPosition& to) {
  if (!MakeCurrent()) return;
  if (lineBatchOpen_ && !InSync(false)) EndBatch();
  if (!lineBatchOpen_) {
    Sync(false);
    GL().Color4f(state_.color.r, state_.color.g, state_.color.b, state_.color.a);
    GL().Begin(GL_LINES);
    lineBatchOpen_ = true;
  }
  GL().Vertex3f(from.x, from.y, from.z);
  GL().Vertex3f(to.x, to.y, to.z);
}

void COSMesaContext::DrawPoint(const CPosition& at) {
  if (!MakeCurrent()) return;
  EndBatch();
  Sync(false);
  GL().Color4f(state_.color.r, state_.color.g, state_.color.b, state_.color.a);
  GL().Begin(GL_POINTS);
  GL().Vertex3f(at.x, at.y, at.z);
  GL().End();
}

// Without normals it works out one per triangle. OpenGL keeps the last normal given, so for
// separate triangles it is sent at every third vertex; in a strip of 5 it is sent at vertices 0, 1
// and 2, and the last two keep the third one.
void COSMesaContext::DrawSurface(unsigned primitive, const CPosition* positions, const CVector* normals,
                                 int count, const uint8_t* edges) {
  if (!positions || count < 3 || !MakeCurrent()) return;
  EndBatch();
  const bool lit = state_.lightsOn;
  Sync(lit);
  GL().Color4f(state_.color.r, state_.color.g, state_.color.b, state_.color.a);
  GL().Begin(primitive);
  for (int i = 0; i < count; ++i) {
    if (normals) {
      GL().Normal3f(normals[i].x, normals[i].y, normals[i].z);
    } else if (primitive == GL_TRIANGLES ? i % 3 == 0 : i + 2 < count) {
      // Each triangle's face normal; a strip's every other triangle runs the other way round.
      const int a = i, b = i + 1, c = i + 2;
      const bool flip = primitive != GL_TRIANGLES && i % 2 == 1;
      // Triangle 1 of a strip is measured as vertices 1, 3, 2, so that its normal points to the
      // same side as that of triangle 0.
      CVector n = FaceNormal(positions[a], positions[flip ? c : b], positions[flip ? b : c]);
      GL().Normal3f(n.x, n.y, n.z);
    }
    // The flag belongs to the edge that starts at this vertex and matters only when polygons are
    // drawn as outlines.
    if (edges) GL().EdgeFlag(edges[i] ? GL_TRUE : GL_FALSE);
    GL().Vertex3f(positions[i].x, positions[i].y, positions[i].z);
  }
  GL().End();
  // The flag outlasts End and Sync does not track it; left off, it would hide edges in later
  // drawings that pass none.
  if (edges) GL().EdgeFlag(GL_TRUE);
}

void COSMesaContext::DrawTriangles(const CPosition* positions, const CVector* normals, int count) {
  // Leftover vertices are dropped: 8 become 6, and fewer than 3 draw nothing.
  DrawSurface(GL_TRIANGLES, positions, normals, count - count % 3);
}

void COSMesaContext::DrawTrianglesWithEdges(const CPosition* positions, const CVector* normals,
                                            const uint8_t* edges, int count) {
  DrawSurface(GL_TRIANGLES, positions, normals, count - count % 3, edges);
}

void COSMesaContext::DrawTriangleStrip(const CPosition* positions, const CVector* normals, int count) {
  DrawSurface(GL_TRIANGLE_STRIP, positions, normals, count);
}

void COSMesaContext::EndLines() {
  // A context that is not current has no open batch, because switching away closed it.
  if (gCurrent == this) EndBatch();
}

void COSMesaContext::Clear() {
  if (!MakeCurrent()) return;
  EndBatch();
  GL().ClearColor(clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
  GL().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void COSMesaContext::EndFrame() {
  if (!MakeCurrent()) return;
  EndBatch();
  GL().Finish();
}

// Finishes the drawing first, so the bytes are up to date when the context can be made current.
// The pointer holds until the next change of size or the context's end.
const uint8_t* COSMesaContext::Pixels() {
  EndFrame();
  return pixels_.get();
}

uint32_t COSMesaContext::PixelAt(int x, int y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  // Every call finishes the drawing again, so reading many pixels is cheaper through one call of
  // Pixels. In a picture 640 wide, column 2 of row 1 starts at byte 2568; the bytes 10 20 30 FF
  // there return 0xFF102030.
  const uint8_t* p = Pixels() + (size_t(y) * size_t(width_) + size_t(x)) * 4;
  return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

#if defined(__SANITIZE_ADDRESS__)
// OSMesa keeps one frame-buffer record per pixel format for the whole process and never frees
// it; the leak checker is told so, and only so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libOSMesa.so\n"; }
#endif
