/*
 * Places one shape by two matrices and draws it. Draw counts the entries it pushed on the model
 * stack, so AfterDraw pops exactly those even when a push failed or the shape was not drawn.
 */
#include "ostrum/COptNode.h"

#include "ostrum/CContextBase.h"
#include "ostrum/CRender.h"

COptNode::~COptNode() = default;

void COptNode::SetOptGeo(std::unique_ptr<COptGeometry> geometry) {
  geometry_ = std::move(geometry);
  prepared_ = false;
}

void COptNode::Prepare() { prepared_ = geometry_ && (geometry_->IsPrepared() || geometry_->DrawHook()); }

void COptNode::Draw(CRender& render, CContextBase& context) {
  CTStack& stack = context.ModelStack();
  pushed_ = 0;
  if (!stack.Push()) return;
  ++pushed_;
  stack.Multiply(object_);
  if (!stack.Push()) return;
  ++pushed_;
  stack.Multiply(second_);
  if (!draw_ || !prepared_ || !geometry_) return;
  // The light switch is kept and put back afterwards, since a render that shows no material draws
  // the shape unlit.
  const bool lights = context.State().lightsOn;
  if (!render.ShowMaterial()) context.UseLights(false);
  geometry_->Draw(context);
  context.UseLights(lights);
}

void COptNode::AfterDraw(CRender&, CContextBase& context) {
  for (; pushed_ > 0; --pushed_) context.ModelStack().Pop();
}
