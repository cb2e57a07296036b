// The steps that every conversion shares once the new object exists: taking over the old
// object's attributes and its place among the links, and converting a group's members.
#include "docwindow/CEditedDocument.h"
#include "editing/CConvertUndo.h"
#include "editing/CCreateUndo.h"
#include "editing/CEditBuffer.h"
#include "editing/CSelection.h"
#include "math/CDynArray.h"
#include "objects/C3dBaseCamera.h"
#include "palettes/ObjectConverters.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dObject.h"
#include "scene/C3dPath.h"
#include "scene/CDocumentModel.h"

namespace {

constexpr uint32_t kListGrowth = 32;
// The parent's notice when a child was exchanged.
constexpr int32_t kExchangeNotice =
    C3dObject::kNoticeForce | C3dObject::kNoticeAim | C3dObject::kNoticeTrackers;

}  // namespace

int32_t CopyConversionAttributes(CEditedDocument& window, C3dObject* old, C3dObject* made) {
  if (!old || !made) return kResultNotHandled;
  if (const int32_t error = old->CopyTrackTargetTo(made)) return error;
  if (old->HasTrackers()) {
    // Each tracker leaves the old object's list as it turns to the new one.
    CDynArray<C3dObject*> trackers(CDynParms(0, kListGrowth));
    for (uint32_t i = 0; i < old->TrackerCount(); ++i) {
      C3dObject* tracker = old->Tracker(i);
      if (!trackers.Append(&tracker, 1)) return kResultOutOfMemory;
    }
    for (uint32_t i = 0; i < trackers.Count(); ++i)
      if (const int32_t error = trackers[i]->SetTrackTarget(made)) return error;
  }
  // Tracks of other parameters only fit an object of the same class.
  const bool sameKind = old->GetFamily() == made->GetFamily() && old->GetKind() == made->GetKind();
  if (const int32_t error =
          sameKind ? old->CopyTracksTo(made) : old->CopyTrackRangeTo(made, 0, C3dObject::kLastObjectParam))
    return error;
  // A converted object is named like a new one of its kind; a name that cannot be formatted
  // leaves the class's own.
  window.AssignDefaultName(made);
  made->SetMaterial(old->SceneMaterial());
  made->ClearFlags();
  made->SetFlags(old->Flags(), true);
  made->ClearRenderFlags();
  made->SetRenderFlags(old->RenderFlags(), true);
  made->SetNamingKind(old->NamingKind());
  made->SetWireColor(old->WireColor());
  return kResultOK;
}

int32_t ReplaceConvertedObject(const ConversionContext& context, C3dObject* old, C3dObject* made) {
  if (!old || !old->IsValid() || !made) return kResultNotHandled;
  C3dObject* parent = old->Parent();
  if (parent && parent->IsValid()) {
    const bool linked = (old->RenderFlags() & C3dObject::kRenderLinked) != 0;
    if (const int32_t error = parent->DetachChild(old)) return error;
    // The new object already sits in the parent's space.
    if (const int32_t error = parent->Link().AttachChild(made)) return error;
    made->SetRenderFlags(C3dObject::kRenderLinked, linked);
    parent->TransformChanged(C3dObject::TakeChangeSerial(), kExchangeNotice);
  }
  if (old->ChildCount() > 0)
    if (const int32_t error = made->Link().TakeChildrenFrom(old->Link())) return error;
  if (context.pendingUndo && context.pendingUndo->IsValid()) {
    CEditBuffer::DeleteObjectTree(&context.pendingUndo->Deletion(), old, false, 0,
                                  context.window.Model().EditServices());
    // The children stay in the document: the undo hands them back to the old object.
    if (!context.pendingUndo->Creation().AddObjectOnly(made)) return kResultNotHandled;
  } else {
    // Deleted for good, the old object must not stay listed as selected.
    context.window.Selection().Remove(old);
    DeleteObjectTree(old, false, 0, context.window.Model().EditServices());
  }
  made->SetFlags(C3dObject::kWorldBoxDirty, true);
  made->SetFlags(C3dObject::kSelected, false);
  return kResultOK;
}

int32_t ConvertGroupMembers(const ConversionContext& context, ObjectConverter converter, C3dObject* group) {
  if (!group || !converter) return kResultOK;
  // Members linked to the group keep their kind, as do cameras and paths.
  CDynArray<C3dObject*> members(CDynParms(0, kListGrowth));
  for (uint32_t i = 0; i < group->ChildCount(); ++i) {
    C3dObject* member = group->Child(i);
    if (member->GetFamily() == C3dBaseCamera::kCameraFamily || member->GetKind() == C3dPath::kKind ||
        (member->RenderFlags() & C3dObject::kRenderLinked))
      continue;
    if (!members.Append(&member, 1)) return kResultOutOfMemory;
  }
  for (uint32_t i = 0; i < members.Count(); ++i) {
    C3dObject* member = members[i];
    if (member->IsGroup())
      if (const int32_t error = ConvertGroupMembers(context, converter, member)) return error;
    const bool linked = (member->RenderFlags() & C3dObject::kRenderLinked) != 0;
    C3dObject* made = nullptr;
    if (const int32_t error = converter(context, member, made)) return error;
    if (made && made->IsValid()) made->SetRenderFlags(C3dObject::kRenderLinked, linked);
  }
  return kResultOK;
}
