/*
 * Walks the object table and draws every active root together with its children. DrawObjects fills
 * in the shared draw state, runs Pass once or twice and then settles box mode for the interactive
 * frames that follow. Pass hands each root to DrawObject, which branches by family, adds the
 * origin mark, closes the node's placement and calls itself for the children. The steps share the
 * context's material and model stack, so a change made for one object has to be undone before the
 * next one is drawn. The colour step also feeds back into the control flow, as it finds out
 * whether a blended pass is needed.
 */
#include "docwindow/realtime/CRealtimeObjectDrawer.h"

#include <new>

#include "docwindow/CWireframeView.h"
#include "docwindow/realtime/CRealtimeDrawState.h"
#include "docwindow/realtime/CRealtimeFrame.h"
#include "docwindow/realtime/CRealtimeGeometry.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dConeLight.h"
#include "objects/C3dCubeLight.h"
#include "objects/C3dCylLight.h"
#include "objects/C3dPyrLightType.h"
#include "objects/C3dSphereLight.h"
#include "objects/C3dTorusType.h"
#include "ostrum/CContextBase.h"
#include "ostrum/COptNode.h"
#include "ostrum/CRender.h"
#include "quorl/CAppl.h"
#include "quorl/QuorlResults.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dLight.h"
#include "scene/CObjectTable.h"
#include "scene/RealtimeDrawing.h"
#include "terrain/C3dHeightField.h"

namespace {

constexpr FourCC kPlaneKind = MakeFourCC("plne");
constexpr FourCC kTorusKind = MakeFourCC("toru");

// Kinds drawn by their node alone, in the pass of their transparency.
constexpr FourCC kNodeKinds[] = {
    MakeFourCC("circ"), MakeFourCC("cone"), MakeFourCC("cube"), MakeFourCC("cylr"), MakeFourCC("path"),
    MakeFourCC("pyra"), MakeFourCC("slab"), MakeFourCC("sphr"), MakeFourCC("sqre"), MakeFourCC("tmsh"),
};

bool IsNodeKind(FourCC kind) {
  for (FourCC k : kNodeKinds)
    if (k == kind) return true;
  return false;
}

void Tell(int32_t error) {
  if (CAppl* appl = CAppl::Appl()) appl->Tell(error);
}

// The material colour channel x its value channel, with the alpha.
CRGBAColor Channel(const C3dBaseMaterial& m, int32_t colour, int32_t value, float alpha) {
  // The channel constants number the value channels after the colour channels, while ValueChannel
  // counts from zero, hence the subtraction. A red of 0.5 with a value of 0.8 gives 0.4; the alpha
  // is not scaled.
  const float* c = m.ColorChannel(colour).value;
  const float v = m.ValueChannel(value - C3dBaseMaterial::kColorChannels).value;
  return CRGBAColor(c[0] * v, c[1] * v, c[2] * v, alpha);
}

// The twelve edges of a box as kernel lines.
void DrawBoxEdges(CContextBase& context, const C3dBox& box) {
  // The bits of a corner number pick the maximum over the minimum: bit 0 for x, bit 1 for y, bit 2
  // for z. Corner 5 is thus max x, min y, max z.
  auto corner = [&](int c) {
    return ToKernelPosition(C3dVector((c & 1) ? box.max.x : box.min.x, (c & 2) ? box.max.y : box.min.y,
                                      (c & 4) ? box.max.z : box.min.z));
  };
  // An edge joins two corners that differ in one bit and is drawn from the corner where that bit
  // is clear, so each edge comes up once. Corner 0 starts three edges, to 1, 2 and 4, and corner 7
  // starts none.
  for (int c = 0; c < 8; ++c)
    for (int bit = 1; bit < 8; bit <<= 1)
      if (!(c & bit)) context.DrawLine(corner(c), corner(c | bit));
}

}  // namespace

CRealtimeObjectDrawer::CRealtimeObjectDrawer(CRealtimeDrawState& state, CRealtimeFrame& frame,
                                             CRealtimeGeometry& geometry)
    : state_(state), frame_(frame), geometry_(geometry) {}

void CRealtimeObjectDrawer::BeginFrame() {
  lastSelected_ = nullptr;
  selectedCount_ = 0;
}

bool CRealtimeObjectDrawer::SlowFrameBoxMode(uint32_t ticks, int32_t fullDetail, int32_t interactiveDetail) {
  if (ticks <= kSlowFrameTicks) return false;
  // With details 10 and 5, a frame of 100 ticks scales to 50 and needs no boxes, while one of 150
  // ticks scales to 75 and does. If the interactive detail is not lower, it saves nothing, and a
  // slow frame leads straight to boxes.
  if (fullDetail > interactiveDetail)
    return double(ticks) * double(interactiveDetail) / double(fullDetail) > double(kSlowFrameTicks);
  return true;
}

void CRealtimeObjectDrawer::Place(COptNode& node, C3dObject& object) {
  // Nodes are looked up by kind and shared between objects, so both matrices are written before
  // each use; otherwise a node would keep the placement of the object drawn before.
  node.ObjectMatrix() = ToKernelMatrix(object.Transform().WorldMatrix());
  node.SecondMatrix() = CMatrix::Identity();
}

void CRealtimeObjectDrawer::UseDefaultSurface() {
  // Without a default surface the context keeps the colours it has.
  if (!frame_.defaultSurface) return;
  frame_.context->SetMaterial(*frame_.defaultSurface);
  frame_.context->CommitMaterial();
}

bool CRealtimeObjectDrawer::Pass(CObjectTable& objects, CWireframeView& wire, int32_t pass, int32_t& err) {
  ++passes_;
  for (uint32_t i = 0; i < objects.Count(); ++i) {
    C3dObject* object = objects.At(i);
    // Objects with a parent are skipped because DrawObject reaches them through that parent;
    // taking them here too would draw them twice.
    if (!object || object->GetParent() || (object->Flags() & C3dObject::kInactive)) continue;
    if (!object->RealtimeReady()) {
      // An object receives the context when it is first met without it. A refusal ends the pass,
      // and err carries the object's own code back to the caller.
      if ((err = object->SetRealtimeContext(frame_.context)) != kResultOK) {
        Tell(kResultOutOfMemory);
        object->DropRealtimeGeometry();
        return false;
      }
    }
    if ((err = DrawObject(*object, wire, pass)) != kResultOK) return false;
    // The event queue is looked at only when more than kInterruptCheckTicks have gone by since the
    // last look, not after every object. An interruption returns false with err still at
    // kResultOK, which is how the caller tells it from a failure.
    if (checkTimer_.DeltaTicks() > kInterruptCheckTicks) {
      CAppl* appl = CAppl::Appl();
      if (appl && appl->InterruptionInQueue()) {
        interrupted_ = true;
        return false;
      }
      checkTimer_.Start();
    }
  }
  return true;
}

int32_t CRealtimeObjectDrawer::DrawObjects(CObjectTable& objects, CWireframeView& wire, bool interactive) {
  CContextBase& context = *frame_.context;
  checkTimer_.Start();
  CTimer frameTimer;
  context.ModelStack().SetDesiredDepth(0);
  if (!objects.IsValid()) return kResultOutOfMemory;
  state_.wireframe = &wire;
  state_.interactive = interactive;
  state_.currentDetail = interactive ? wire.InteractiveDetail() : wire.FullDetail();
  if (!interactive) {
    frameTimer.Start();
    // A full frame is drawn without boxes, since its time with real geometry is what decides box
    // mode afterwards.
    boxMode_ = false;
  }
  interrupted_ = false;
  passes_ = 0;
  int32_t err = kResultOK;
  if (state_.lineMode) {
    // Line mode needs one pass only, as its colours do not depend on transparency. The blending
    // and depth settings are put back whatever Pass returned.
    context.SetBlending(true);
    context.SetDepthTest(false);
    Pass(objects, wire, 0, err);
    context.SetBlending(false);
    context.SetDepthTest(true);
  } else {
    // SetObjectColours and the plane branch of DrawSceneObject raise this flag during the first
    // pass. The blended pass runs only if the flag is up and the first pass reached its end, so an
    // error or interruption skips it.
    transparentSeen_ = false;
    if (Pass(objects, wire, 0, err) && transparentSeen_) {
      context.SetBlending(true);
      Pass(objects, wire, 1, err);
      context.SetBlending(false);
    }
  }
  if (err != kResultOK) return err;

  // An interactive frame records the mode it used. An interrupted full frame has no meaningful
  // time, so it brings the recorded mode back: with boxes on before, boxMode_ was cleared at the
  // start of the frame and becomes true again here. Only a finished full frame decides anew.
  if (interactive)
    savedBoxMode_ = boxMode_;
  else if (interrupted_)
    boxMode_ = savedBoxMode_;
  else
    boxMode_ = SlowFrameBoxMode(frameTimer.DeltaTicks(), wire.FullDetail(), wire.InteractiveDetail());
  if (!interrupted_) context.ModelStack().CleanToDesired();
  return kResultOK;
}

int32_t CRealtimeObjectDrawer::SetShapeColours(C3dObject& light, bool selected) {
  CContextBase& context = *frame_.context;
  ResetWireMaterial(context);
  // Selection wins over the link highlight, and both win over the object's wire colour.
  if (selected)
    context.SetEmission(redC);
  else if (frame_.linkDrag && (light.Flags() & C3dObject::kHighlighted))
    context.SetEmission(blueC);
  else
    context.SetEmission(OpaqueColor(light.WireColor()));
  return kResultOK;
}

int32_t CRealtimeObjectDrawer::SetObjectColours(C3dObject& object, bool& transparent, bool selected) {
  CContextBase& context = *frame_.context;
  const bool linkHighlight = frame_.linkDrag && (object.Flags() & C3dObject::kHighlighted);
  // These cases use a flat emission colour and do not look at the material's transparency. The
  // caller's flag stays false, so even an object with a see-through material is drawn in pass 0
  // here.
  if (state_.lineMode || boxMode_ || object.GetKind() == kPlaneKind ||
      object.GetFamily() == C3dBaseCamera::kCameraFamily) {
    ResetWireMaterial(context);
    if (selected) {
      context.SetEmission(redC);
      return kResultOK;
    }
    context.SetEmission(linkHighlight ? blueC : OpaqueColor(object.WireColor()));
    context.CommitMaterial();
    return kResultOK;
  }
  const C3dBaseMaterial* material = object.Material();
  // The callers take this result as the sign to use the frame's default surface.
  if (!material) return kResultNotFound;
  if (linkHighlight) {
    ResetWireMaterial(context);
    context.SetEmission(blueC);
    context.CommitMaterial();
    return kResultOK;
  }
  const float t = material->ValueChannel(C3dBaseMaterial::kTrans - C3dBaseMaterial::kColorChannels).value;
  // The comparison is strict, so a transparency of exactly 1/128 still counts as opaque. A value
  // of 0.25 gives alpha 0.75 and moves the object to pass 1.
  transparent = t > kOpaqueLimit;
  if (transparent) transparentSeen_ = true;
  const float alpha = 1.0f - t;
  context.SetDiffuse(Channel(*material, C3dBaseMaterial::kDiffuseColor, C3dBaseMaterial::kDiffuse, alpha));
  context.SetAmbient(Channel(*material, C3dBaseMaterial::kAmbientColor, C3dBaseMaterial::kAmbient, alpha));
  context.SetSpecular(Channel(*material, C3dBaseMaterial::kSpecularColor, C3dBaseMaterial::kSpecular, alpha));
  const float* exponent = material->ColorChannel(C3dBaseMaterial::kSpecExpColor).value;
  // Shininess is one minus the mean of the three exponent channels: 0.3 in each gives about 0.7.
  context.SetShininess(1.0f - 0.333333f * (exponent[0] + exponent[1] + exponent[2]));
  context.SetEmission(blackC);
  context.CommitMaterial();
  return kResultOK;
}

int32_t CRealtimeObjectDrawer::DrawLight(C3dObject& light, bool selected, int32_t pass, COptNode*& node) {
  SetShapeColours(light, selected);
  // Each shape with the end of the direction line below it (none for the sphere).
  struct LightShape {
    FourCC kind;
    int32_t shape;
    double lineEnd;
  };
  static constexpr LightShape kShapes[] = {
      {C3dConeLight::kKind, CRealtimeGeometry::kConeLightShape, C3dConeLight::kLineEnd},
      {C3dCylLight::kKind, CRealtimeGeometry::kCylinderLightShape, C3dCylLight::kLineEnd},
      {C3dCubeLight::kKind, CRealtimeGeometry::kCubeLightShape, C3dCubeLight::kLineEnd},
      {C3dPyrLightType::kKind, CRealtimeGeometry::kPyramidLightShape, C3dPyrLightType::kLineEnd},
      {C3dSphereLight::kKind, CRealtimeGeometry::kSphereLightShape, 0.0},
  };
  const FourCC kind = light.GetKind();
  const LightShape* found = nullptr;
  for (const LightShape& s : kShapes)
    if (s.kind == kind) found = &s;
  if (!found) return kResultOK;  // the sun and any other light without a body
  const int32_t shape = found->shape;
  const double lineEnd = found->lineEnd;
  // With no node, DrawObject returns at once for this light, and its children are not drawn
  // either.
  node = geometry_.LightShapeNode(shape);
  if (!node) return kResultOK;
  Place(*node, light);
  // Draw is called in both passes even if the node is switched off, and DrawObject later closes it
  // with AfterDraw, so the two calls stay paired. The direction line after it runs along the
  // light's own y axis and relies on the node's placement still being in effect.
  node->SetDraw(!frame_.playback && pass == 0);
  node->Draw(*frame_.render, *frame_.context);
  if (node->Draw() && lineEnd != 0.0)
    frame_.context->DrawLine(CPosition{0, 0, 0}, CPosition{0, float(lineEnd), 0});
  return kResultOK;
}

bool CRealtimeObjectDrawer::DrawBox(C3dObject& object, bool selected, int32_t pass, COptNode*& node) {
  // One box node serves all kinds and replaces the node DrawSceneObject had looked up. Only its
  // matrices and draw flag are used.
  node = geometry_.Node(CRealtimeGeometry::kSelectedLevel, CRealtimeGeometry::kBoxModeNode);
  if (!node) return false;
  CContextBase& context = *frame_.context;
  Place(*node, object);
  node->SetDraw(pass == 0);
  bool transparent = false;
  if (SetObjectColours(object, transparent, selected) == kResultNotFound) UseDefaultSurface();
  // The box stands in for the node: its lines in the node's coordinates, the node not drawn.
  // The node's placement stays in effect for the origin mark, as a drawn node's would.
  CTStack& model = context.ModelStack();
  // The outer push is left for DrawObject to pop after the origin mark; the inner one covers the
  // second matrix and ends here. A pop is done only where the push succeeded, so the stack stays
  // balanced.
  const bool placed = model.Push();
  model.Multiply(node->ObjectMatrix());
  const bool inner = model.Push();
  model.Multiply(node->SecondMatrix());
  if (node->Draw()) DrawBoxEdges(context, object.GetLocalBounds());
  if (inner) model.Pop();
  return placed;
}

int32_t CRealtimeObjectDrawer::ReadyStripBuffer(C3dObject& object) {
  auto* field = dynamic_cast<C3dHeightField*>(&object);
  if (!field) return kResultOK;
  const int32_t n = field->Side();
  // Height fields share one buffer that only grows: one made for side 64 also serves a field of
  // 32, while a field of 128 replaces it.
  if (state_.stripBuffer) {
    if (!state_.stripBuffer->IsValid()) return kResultOutOfMemory;
    if (state_.stripBuffer->Side() >= n) return kResultOK;
    state_.stripBuffer.reset();
  }
  state_.stripBuffer.reset(new (std::nothrow) CHfStripBuffer(frame_.context, n));
  // The allocation can return null, or the object can exist without usable storage. Both are
  // dropped, so the next height field starts with a fresh attempt.
  if (!state_.stripBuffer || !state_.stripBuffer->IsValid()) {
    state_.stripBuffer.reset();
    return kResultOutOfMemory;
  }
  return kResultOK;
}

int32_t CRealtimeObjectDrawer::DrawSceneObject(C3dObject& object, bool selected, int32_t pass,
                                               bool hiddenInPlayback, bool linkHighlight, COptNode*& node,
                                               bool& boxPlaced) {
  const FourCC kind = object.GetKind();
  CContextBase& context = *frame_.context;
  node = geometry_.GeometryForKind(kind, selected, state_.interactive);
  // Box mode comes before the check of kinds below, so an object of a kind with no drawing branch
  // still gets a box. Objects hidden in playback take the normal path, where SetDraw switches
  // their node off.
  if (boxMode_ && !hiddenInPlayback) {
    boxPlaced = DrawBox(object, selected, pass, node);
    return kResultOK;
  }
  auto* torus = kind == kTorusKind ? dynamic_cast<C3dTorusType*>(&object) : nullptr;
  const bool heightField = kind == C3dHeightField::kKindPlain || kind == C3dHeightField::kKindSymmetric;
  // The torus is tested by its cast and not by its kind alone, because the last branch below reads
  // its radii through that pointer.
  if (!node ||
      !(IsNodeKind(kind) || heightField || kind == C3dObject::kGroupKind || kind == kPlaneKind || torus)) {
    node = nullptr;
    return kResultOK;
  }
  if (heightField) {
    // The buffer has to be there before the node is drawn; if it cannot be made, the object is
    // given up with the error.
    if (const int32_t err = ReadyStripBuffer(object)) return err;
  }
  if (!state_.lineMode && linkHighlight) {
    // The link target shows as unlit blue outlines.
    frame_.render->SetPolyShading(CRender::kFlat);
    // DrawObject undoes shading, lights and polygon mode under the same condition once the node is
    // closed. A setting added here needs its counterpart there, or it would carry over to the
    // children and later objects.
    context.UseLights(false);
    context.SetPolygonMode(CContextBase::kOutlines, 1);
  }
  bool transparent = false;
  // This has to run before SetDraw in each branch below, because it finds out whether the object
  // is transparent and so which pass it belongs to.
  auto colours = [&] {
    if (SetObjectColours(object, transparent, selected) == kResultNotFound) UseDefaultSurface();
  };
  if (IsNodeKind(kind) || heightField || kind == C3dObject::kGroupKind) {
    Place(*node, object);
    colours();
    const bool groupHidden = kind == C3dObject::kGroupKind && frame_.playback;
    // The flag converts to the pass number: an opaque object (0) draws in pass 0, a transparent
    // one (1) in pass 1. A group hidden in playback still has a node, so DrawObject goes on to its
    // children.
    node->SetDraw(int32_t(transparent) == pass && !hiddenInPlayback && !groupHidden);
    node->Draw(*frame_.render, context);
  } else if (kind == kPlaneKind) {
    Place(*node, object);
    colours();
    node->SetDraw(pass == 0 && !hiddenInPlayback);
    node->Draw(*frame_.render, context);
    transparentSeen_ = true;  // a plane always asks for the blended pass
  } else {
    if (COptGeometry* geometry = node->OptGeo()) {
      // The proportion of the two radii cannot come from the object's matrix, so the shared node's
      // vertices are rewritten for every torus and prepared again before drawing.
      constructTorusVertices(geometry->Vertices(), float(torus->MajorRadius()), float(torus->MinorRadius()));
      geometry->Prepare();
    }
    node->Prepare();
    colours();
    Place(*node, object);
    node->SetDraw(int32_t(transparent) == pass && !hiddenInPlayback);
    node->Draw(*frame_.render, context);
  }
  return kResultOK;
}

void CRealtimeObjectDrawer::DrawOriginMark(C3dObject& object, CWireframeView& wire) {
  CContextBase& context = *frame_.context;
  // Invalidated first so that the matrices read below are not stale ones.
  object.Transform().Invalidate();
  const C3dMatrix& basis = object.Transform().OriginMatrix();
  // The mark lies at the negated translation of the origin matrix: a translation of (1, 0, 0) puts
  // it at (-1, 0, 0). These are the object's own coordinates, so its placement must still be on
  // the model stack.
  const CPosition o{float(-basis.m[3][0]), float(-basis.m[3][1]), float(-basis.m[3][2])};
  // A copy of the material, put back at the end, so the red and green used here do not stay behind
  // as the current surface.
  const COstrumMaterial kept = context.Material();
  ResetWireMaterial(context);
  context.SetEmission(redC);
  context.DrawLine(CPosition{0, 0, 0}, o);
  context.CommitMaterial();
  if (!state_.interactive) {
    // Over everything.
    context.SetDepthFunction(CContextBase::kDepthAlways);
    context.SetEmission(greenC);
    context.DrawPoint(o);
    context.CommitMaterial();
    context.SetDepthFunction(CContextBase::kDepthLessOrEqual);
    context.CommitMaterial();
  }
  context.SetMaterial(kept);
  // The window position is stored on the object in interactive frames too, although the green
  // point above is left out there.
  const C3dMatrix& pivot = object.Transform().LocalToWorld();
  int32_t x = 0, y = 0;
  wire.ProjectPoint(C3dVector(pivot.m[3][0], pivot.m[3][1], pivot.m[3][2]), x, y);
  object.SetOriginScreenPos(x, y);
}

void CRealtimeObjectDrawer::DrawMotionPath(C3dObject& object, CWireframeView& wire) {
  CTStack& model = frame_.context->ModelStack();
  // The path is drawn in the parent's space, or in world space for a root. DrawObject calls this
  // after closing the node, so the object's own matrix is no longer on the stack and cannot move
  // the path.
  const bool pushed = model.Push();
  if (C3dObject* parent = object.GetParent()) {
    parent->Transform().Invalidate();
    model.Multiply(ToKernelMatrix(parent->Transform().LocalToWorld()));
  } else {
    model.LoadIdentity();
  }
  object.DrawTrajectoryRealtime(wire);
  if (pushed) model.Pop();
}

int32_t CRealtimeObjectDrawer::DrawObject(C3dObject& object, CWireframeView& wire, int32_t pass) {
  if (!object.RealtimeReady()) return kResultOutOfMemory;
  CContextBase& context = *frame_.context;
  const uint32_t flags = object.Flags();
  const bool selected = object.IsSelected();
  const bool hiddenInPlayback = frame_.playback && (object.RenderFlags() & C3dObject::kRenderHidden);
  const bool linkHighlight = frame_.linkDrag && (flags & C3dObject::kHighlighted);
  state_.currentObject = &object;
  if (state_.lineMode) {
    // 0xCCCC gives dashes of two pixels and 0xF0F0 dashes of four. If both flags are set, the
    // negative one wins. The solid pattern is put back at the end of this method.
    if (object.RenderFlags() & C3dObject::kRenderBoolNegative)
      context.SetLineStipple(1, kNegativeStipple);
    else if (object.RenderFlags() & C3dObject::kRenderBoolIntersect)
      context.SetLineStipple(1, kIntersectStipple);
  }

  COptNode* node = nullptr;
  bool boxPlaced = false;
  const FourCC family = object.GetFamily();
  if (family == C3dBaseCamera::kCameraFamily) {
    node = geometry_.Node(CRealtimeGeometry::kSelectedLevel, CRealtimeGeometry::kCameraNode);
    if (node) {
      Place(*node, object);
      node->SetDraw(pass == 0);
      node->Draw(*frame_.render, context);
    }
  } else if (family == C3dLight::kLightFamily) {
    DrawLight(object, selected, pass, node);
    // A selected light without a shape leaves here and so does not add to the selected count.
    if (!node) return kResultOK;
  } else if (family == C3dObject::kFamily) {
    if (const int32_t err =
            DrawSceneObject(object, selected, pass, hiddenInPlayback, linkHighlight, node, boxPlaced))
      return err;
    if (!node) return kResultOK;  // a kind without a shape: nor are its children drawn
  }

  // node->Draw() is true only in the pass that shows the object, so the mark appears once. It
  // comes before the placement is closed because it is drawn in the object's coordinates.
  if (node && !frame_.playback && node->Draw() && selected && (flags & C3dObject::kShowOrigin))
    DrawOriginMark(object, wire);
  // The box was placed by hand with a push, so a pop undoes it; a node that was drawn is closed by
  // AfterDraw.
  if (boxPlaced)
    context.ModelStack().Pop();
  else if (node)
    node->AfterDraw(*frame_.render, context);
  // Ends the outlines begun in DrawSceneObject before the children are drawn, which would
  // otherwise show as link targets too.
  if (!state_.lineMode && linkHighlight) {
    frame_.render->SetPolyShading(CRender::kSmooth);
    context.UseLights(true);
    context.SetPolygonMode(CContextBase::kFilled, 1);
  }

  // Children are placed by their own world matrices, not relative to this object, so its placement
  // has to be off the stack by now.
  for (uint32_t i = 0; i < object.ChildCount(); ++i) {
    C3dObject* child = object.Child(i);
    if (!child) continue;
    if (!child->RealtimeReady()) {
      if (const int32_t err = child->SetRealtimeContext(frame_.context)) {
        Tell(kResultOutOfMemory);
        child->DropRealtimeGeometry();
        return err;
      }
    }
    DrawObject(*child, wire, pass);  // a child that fails leaves its siblings drawn
  }

  object.SetRenderFlags(C3dObject::kRenderChangedSinceDrawn, false);
  // Counting in pass 0 alone keeps a frame with two passes from counting an object twice. The
  // children have been through this step already, so if a parent and its child are both selected,
  // the parent ends up as the last selected.
  if (selected && pass == 0) {
    ++selectedCount_;
    lastSelected_ = &object;
  }
  if (selected && !frame_.playback &&
      (flags & (C3dObject::kTrajectoryAlways | C3dObject::kTrajectoryWhenSelected)))
    DrawMotionPath(object, wire);
  if (state_.lineMode) context.SetLineStipple(1, kSolidStipple);
  return kResultOK;
}
