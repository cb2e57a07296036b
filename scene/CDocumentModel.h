#pragma once
// The open document's data as the scene model sees it: the element table, the object table, the
// selection list, the clock, the three cameras and the state of interactive edits. The document
// window owns one. Model code that must know about the document (a drag in progress, the view
// camera) asks the document that holds the element (C3dElement::Document), and window-only
// services go through CDocumentServices.
#include <cstdint>

#include "math/CDynArray.h"
#include "scene/CElementTable.h"
#include "scene/CHandleGroup.h"
#include "scene/CObjectTable.h"
#include "scene/animation/CTimeContext.h"

class C3dObject;
class CDocumentServices;
class CEditServices;
class CHandleActions;

class CDocumentModel {
 public:
  static constexpr uint32_t kSelectionGrowth = 4;

  CDocumentModel();
  ~CDocumentModel();
  CDocumentModel(const CDocumentModel&) = delete;
  CDocumentModel& operator=(const CDocumentModel&) = delete;

  // The document of the process (null when none is open), for the window's tools and the
  // plug-ins; a document that goes away while current stops being current.
  static CDocumentModel* Current();
  static void SetCurrent(CDocumentModel* document);

  // Bit 0 set while the document plays, renders a movie or flies the camera: evaluation then
  // leaves materials alone.
  static constexpr uint32_t kPlayingBit = 0x1;
  static uint32_t AnimationMode();
  static void SetAnimationMode(uint32_t word);

  CElementTable& Elements() { return elements_; }
  CObjectTable& Objects() { return objects_; }
  CDynArray<C3dObject*>& Selection() { return selection_; }
  CTimeContext& Clock() { return clock_; }
  // The handle groups that are live in the views (those of selected objects, the transform tool).
  CHandleGroupList& HandleGroups() { return handleGroups_; }

  C3dObject* CurrentViewCamera() const { return viewCamera_; }
  C3dObject* DirectorCamera() const { return directorCamera_; }
  C3dObject* MainCamera() const { return mainCamera_; }
  void SetCurrentViewCamera(C3dObject* camera) { viewCamera_ = camera; }
  void SetDirectorCamera(C3dObject* camera) { directorCamera_ = camera; }
  void SetMainCamera(C3dObject* camera) { mainCamera_ = camera; }

  // An interactive drag or playback is in progress.
  bool InteractiveDrag() const { return interactiveDrag_; }
  void SetInteractiveDrag(bool on) { interactiveDrag_ = on; }
  bool TransformToolInUse() const { return transformToolInUse_; }
  void SetTransformToolInUse(bool on) { transformToolInUse_ = on; }
  // Set when the transform tool must rebuild its handles (the director camera moved).
  bool TransformToolRebuild() const { return transformToolRebuild_; }
  void SetTransformToolRebuild(bool on) { transformToolRebuild_ = on; }
  // Set when the view camera moved: the next step of a move drag takes its plane from it again.
  bool TransformToolReAim() const { return transformToolReAim_; }
  void SetTransformToolReAim(bool on) { transformToolReAim_ = on; }
  // While on, the real-time view shows highlighted objects blue.
  bool HighlightDisplay() const { return highlightDisplay_; }
  void SetHighlightDisplay(bool on) { highlightDisplay_ = on; }
  // The document view's size in pixels.
  int32_t ViewWidth() const { return viewWidth_; }
  int32_t ViewHeight() const { return viewHeight_; }
  void SetViewSize(int32_t width, int32_t height) {
    viewWidth_ = width;
    viewHeight_ = height;
  }

  CDocumentServices* Services() const { return services_; }
  void SetServices(CDocumentServices* services) { services_ = services; }
  // What undo, the selection and the edit buffer ask of the window (null in a bare model).
  CEditServices* EditServices() const { return editServices_; }
  void SetEditServices(CEditServices* services) { editServices_ = services; }
  // What pressing and dragging a point handle does (null: presses are refused).
  CHandleActions* HandleActions() const { return handleActions_; }
  void SetHandleActions(CHandleActions* actions) { handleActions_ = actions; }

 private:
  CElementTable elements_;
  CObjectTable objects_;
  CDynArray<C3dObject*> selection_;
  CTimeContext clock_;
  CHandleGroupList handleGroups_;
  C3dObject* viewCamera_ = nullptr;
  C3dObject* directorCamera_ = nullptr;
  C3dObject* mainCamera_ = nullptr;
  bool interactiveDrag_ = false;
  bool transformToolInUse_ = false;
  bool transformToolRebuild_ = false;
  bool transformToolReAim_ = false;
  bool highlightDisplay_ = false;
  int32_t viewWidth_ = 0;
  int32_t viewHeight_ = 0;
  CDocumentServices* services_ = nullptr;
  CEditServices* editServices_ = nullptr;
  CHandleActions* handleActions_ = nullptr;
};
