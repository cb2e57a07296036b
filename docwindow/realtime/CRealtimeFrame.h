#pragma once
// What drawing one real-time frame needs of the view beyond the hooks' record: its kernel
// context and render, the frame's default surface, playback mode and the document's link drag.
// The view keeps one and sets it before the objects of a frame are drawn (the context and render
// whenever they change; defaultSurface = the unlit material in line mode, else the lit one).
class CContextBase;
class CRender;
struct COstrumMaterial;

struct CRealtimeFrame {
  CContextBase* context = nullptr;
  CRender* render = nullptr;
  const COstrumMaterial* defaultSurface = nullptr;
  bool playback = false;
  bool linkDrag = false;
};
