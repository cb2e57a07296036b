// 'crep': path objects, a default one or one along each selected object's position keys.

#include <vector>

#include "docwindow/CDocWindow.h"
#include "quorl/CBusyPointer.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dObject.h"
#include "scene/C3dPath.h"
#include "scene/animation/CAnimTrack.h"

namespace {

constexpr int32_t kPathNameEntry = 15;
constexpr int32_t kPathKeyParameter = 7;
constexpr int32_t kDefaultKnots = 2;

bool HasPositionKeys(C3dObject& object) {
  CAnimTrack* track = object.Tracks().GetTrack(C3dObject::kParamPosition);
  return track && track->KeyCount() > 1;
}

}  // namespace

int32_t CDocWindow::CreatePathCommand() {
  CObjectTable& objects = ObjectTable();
  for (uint32_t i = 0; i < objects.Count(); ++i) {
    C3dObject* object = objects.At(i);
    if (object && selection_.Contains(object) && HasPositionKeys(*object)) {
      if (int32_t err = CreatePathsFromKeys()) return err;
      return editBuffer_.PushCreationOfSelection();
    }
  }
  if (int32_t err = CreatePath()) return err;
  return editBuffer_.PushCreationOfSelection();
}

int32_t CDocWindow::CreatePath() {
  const CBusyPointer busy;
  C3dObject* object = nullptr;
  if (int32_t err = CreateObject(object, &C3dPath::Create, false)) return err;
  auto* path = static_cast<C3dPath*>(object);
  path->SetRenderFlags(C3dObject::kRenderExcluded, true);
  if (int32_t err = path->BuildDefaultKnots(kDefaultKnots)) return err;
  const C3dBox& box = path->GetLocalBounds();
  path->SetSize((box.max - box.min) * 2.0);
  C3dVector position(0.0, 2.0, 0.0);
  PlaceInView(position);
  path->SetWorldPosition(position);
  path->FoldLocalIntoOrigin();
  ApplyViewFamily(*path, 0);
  if (int32_t err = FormatObjectName(path, kPathNameEntry)) return err;
  if (model_.Clock().autoKey) {
    bool changed = false;
    if (int32_t err = path->SetKey(model_.Clock().documentTime, changed, kPathKeyParameter)) return err;
  }
  return FinishCreation(path);
}

int32_t CDocWindow::CreatePathsFromKeys() {
  const CBusyPointer busy;
  // Each path made becomes the selection, so the keyed objects are gathered first.
  std::vector<C3dObject*> keyed;
  CObjectTable& objects = ObjectTable();
  for (uint32_t i = 0; i < objects.Count(); ++i) {
    C3dObject* object = objects.At(i);
    if (object && selection_.Contains(object) && HasPositionKeys(*object)) keyed.push_back(object);
  }
  std::vector<C3dObject*> made;
  for (C3dObject* source : keyed) {
    const C3dMatrix* link = source->Parent() ? &source->Transform().LocalToWorld() : nullptr;
    C3dObject* object = nullptr;
    if (int32_t err = CreateObject(object, &C3dPath::Create, false)) return err;
    auto* path = static_cast<C3dPath*>(object);
    path->SetRenderFlags(C3dObject::kRenderExcluded, true);
    if (int32_t err = path->SetKnotsFromTrack(source->Tracks().GetTrack(C3dObject::kParamPosition), link))
      return err;
    const C3dBox& box = path->GetLocalBounds();
    path->SetSize(box.max - box.min);
    path->SetWorldPosition((box.min + box.max) * 0.5);
    path->FoldLocalIntoOrigin();
    ApplyViewFamily(*path, 0);
    if (int32_t err = FormatObjectName(path, kPathNameEntry)) return err;
    if (model_.Clock().autoKey) {
      bool changed = false;
      if (int32_t err = path->SetKey(model_.Clock().documentTime, changed, kPathKeyParameter)) return err;
    }
    if (int32_t err = FinishCreation(path)) return err;
    made.push_back(path);
  }
  if (made.size() > 1) {
    selection_.Clear();
    for (C3dObject* path : made) selection_.Add(path, false);
  }
  return 0;
}
