#include "palettes/CSelectionConverter.h"

#include <new>

#include "docwindow/CEditedDocument.h"
#include "editing/CConvertUndo.h"
#include "editing/CCreateUndo.h"
#include "editing/CSelection.h"
#include "math/CDynArray.h"
#include "objects/C3dBaseCamera.h"
#include "palettes/ObjectConverters.h"
#include "quorl/CBusyPointer.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dObject.h"
#include "scene/C3dPath.h"
#include "scene/CDocumentModel.h"
#include "scene/CElementTable.h"

namespace {

bool Convertible(const C3dObject* object, const CElementTable& document) {
  // An object already replaced (a member of a group converted before) has left the document.
  return object && object->IsValid() && object->OwningTable() == &document &&
         object->GetFamily() != C3dBaseCamera::kCameraFamily && object->GetKind() != C3dPath::kKind;
}

}  // namespace

CSelectionConverter::CSelectionConverter() = default;
CSelectionConverter::~CSelectionConverter() = default;

int32_t CSelectionConverter::ConvertSelection(CEditedDocument& window, const char* name, bool alt) {
  const ObjectConverter converter = FindObjectConverter(name);
  if (!converter) return kResultOK;
  const CBusyPointer busy;
  // The walk reads a copy: replacing objects rebuilds the document's lists.
  const CDynArray<C3dObject*>& list = window.Model().Selection();
  CDynArray<C3dObject*> selected(CDynParms(0, kMadeGrowth));
  for (uint32_t i = 0; i < list.Count(); ++i)
    if (!selected.Append(&list[i], 1)) return kResultOutOfMemory;
  if (!table_) table_.reset(new CElementTable(nullptr, kTableRoom));
  CElementTable& document = window.Model().Elements();
  pending_.reset(new (std::nothrow) CConvertUndo(&document, window.Model().EditServices()));
  // Without an undo the replaced objects would be deleted while the selection still lists them.
  if (!pending_ || !pending_->IsValid()) {
    pending_.reset();
    return kResultOutOfMemory;
  }

  CDynArray<C3dObject*> made(CDynParms(0, kMadeGrowth));
  const ConversionContext context{window, table_.get(), pending_.get(), alt};
  int32_t result = kResultOK;
  for (uint32_t i = selected.Count(); i-- > 0 && result == kResultOK;) {
    C3dObject* object = selected[i];
    if (!Convertible(object, document)) continue;
    if (object->IsGroup()) {
      result = ConvertGroupMembers(context, converter, object);
      continue;
    }
    C3dObject* out = nullptr;
    result = converter(context, object, out);
    if (result == kResultOK && out && out->IsValid() && !made.Append(&out, 1)) result = kResultOutOfMemory;
  }

  // What was converted joins the document even when the walk stopped early, so that the undo
  // that holds the replaced objects is never lost. A walk that replaced nothing (cameras, objects
  // already of the kind, an empty selection) records nothing: the edit before stays undoable.
  if (pending_->Creation().Count() > 0) {
    if (const int32_t error = window.PushUndo(std::move(pending_)); result == kResultOK) result = error;
  }
  pending_.reset();
  if (table_ && table_->IsValid())
    if (const int32_t error = table_->MoveAllTo(document, false); result == kResultOK) result = error;
  window.Model().Selection().Remove(0, window.Model().Selection().Count());
  window.Selection().Rebuild();
  window.RebuildObjectLists(true);
  for (uint32_t i = 0; i < made.Count(); ++i) window.Selection().Add(made[i], false);
  window.Redraw(true);
  window.ObjInfoChanged(CEditedDocument::kChangeProperties);
  window.UpdateView(false);
  return result;
}
