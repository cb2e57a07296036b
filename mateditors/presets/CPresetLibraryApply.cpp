// Opening the library for an editor or for the selection, and handing the chosen preset over: to
// the requesting editor, or to the document's selection.
#include <memory>
#include <new>
#include <vector>

#include "app/CUIController.h"
#include "docwindow/CEditedDocument.h"
#include "editing/CMaterialUndo.h"
#include "editing/CSelection.h"
#include "editors/CAddPresetDialog.h"
#include "files/documents/ObjectPresets.h"
#include "files/documents/SceneFormat.h"
#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/presets/CPresetLibrary.h"
#include "mateditors/presets/PresetKind.h"
#include "materials/C3dTexture.h"
#include "quorl/QuorlResults.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dObject.h"
#include "scene/CDocumentModel.h"
#include "scene/CElementTable.h"
#include "scene/SelectionHooks.h"

// Expects material_ to be filled already. An empty preview rectangle skips the camera fit, and of
// BeginFrame's failures just running out of memory is returned; others fall through to the
// restart.
int32_t CPresetLibrary::StartMaterialPreview() {
  if (material_) preview_.SetMaterial(material_);
  if (previewRect_.Width() > 0) preview_.UpdateCamera(previewRect_.Width(), previewRect_.Height());
  // A new frame readies the materials again: the one shown may have changed in place.
  if (const CImage* picture = preview_.Picture())
    if (preview_.Renderer().BeginFrame(picture->Width(), picture->Height()) == kResultOutOfMemory)
      return kResultOutOfMemory;
  if (preview_.Renderer().ResetRayTree()) preview_.Renderer().Restart(true);
  return 0;
}

// The editor's material is copied into material_, so browsing changes the copy until
// RecordUndoAndNotify hands it back. The target and flag pointers are borrowed and must stay valid
// until the dialog closes. A null requester becomes an empty name, which makes "ok" apply to the
// selection instead.
int32_t CPresetLibrary::OpenForMaterial(const char* requester, C3dBaseMaterial* material, uint8_t* changed) {
  if (int32_t err = EnsureSetUp()) return err;
  SetTitle(kTitleMaterials);
  kind_ = kPresetMaterial;
  targetMaterial_ = material;
  changed_ = changed;
  requester_ = requester ? requester : "";
  AddDialog();
  preview_.Renderer().Restart(false);
  if (material && material_)
    if (int32_t err = material_->CopyFrom(*material)) return err;
  FollowDocument();
  ShowChosenPreviewObject();
  return StartMaterialPreview();
}

void CPresetLibrary::ShowChosenPreviewObject() {
  if (preview_.CurrentCode() == CPreviewScene::kCurrent)
    preview_.UseSelectedObjectShape();
  else
    preview_.ChooseMenuCode(preview_.CurrentCode());
}

// Browsing works on texture_, a copy of the editor's texture. The first preview request starts at
// row 0 in steps of four; clicking a preset later asks for the fine step.
int32_t CPresetLibrary::OpenForTexture(const char* requester, C3dTexture* texture, uint8_t* changed) {
  if (int32_t err = EnsureSetUp()) return err;
  SetTitle(kTitleTextures);
  kind_ = kPresetTexture;
  textureStep_ = 0;
  targetTexture_ = texture;
  changed_ = changed;
  requester_ = requester ? requester : "";
  RequestTexturePreview(kCoarseStep);
  AddDialog();
  if (texture && texture_) {
    if (int32_t err = texture->CopyTo(texture_)) return err;
    texture_->Prepare(false);
  }
  return 0;
}

int32_t CPresetLibrary::PrepareMaterialFromSelection() {
  if (int32_t err = EnsureSetUp()) return err;
  AddDialog();
  CEditedDocument* doc = Document();
  const C3dBaseMaterial* source = doc ? doc->CurrentMaterial() : nullptr;
  // The selected top object's material wins over the document's current one; with neither,
  // material_ keeps what it held. object_ is also what AddPreset passes on.
  object_ = nullptr;
  if (doc && doc->Model().Objects().FindSelectedTop(object_) == 0 && object_ && object_->Material())
    source = object_->Material();
  if (source && material_ && source != material_)
    if (int32_t err = material_->CopyFrom(*source)) return err;
  // Whatever the preview showed before (the object library's copy), it now shows the material.
  ShowChosenPreviewObject();
  return StartMaterialPreview();
}

// False tells ApplyOnClose that nobody asked, and it then applies the preset to the document
// itself.
bool CPresetLibrary::RecordUndoAndNotify(int32_t flags) {
  if (requester_.empty()) return false;
  // The requester's own copy of its state goes on its undo before the preset replaces it.
  CElementMessage undo(CElementMessage::kUsed, "record undo", nullptr, requester_.c_str(),
                       CElementMessage::kBroadcast);
  if (Root()) Root()->Notification(undo.kind, &undo);
  if (targetMaterial_ && material_) {
    CEditedDocument* doc = Document();
    // With auto key on, the preset goes in as a key at the document's time instead of a plain
    // copy.
    if (doc && doc->Model().Clock().autoKey)
      targetMaterial_->CopyFromAsKey(*material_, doc->Model().Clock().documentTime);
    else
      targetMaterial_->CopyFrom(*material_);
  }
  if (changed_) *changed_ = 1;
  // The answer goes along the bus with the flag in the head's shell word: a message sent with
  // flags 0 would come back to this canvas alone.
  const std::string requester = requester_;
  // Cleared before the answer goes out, so a nested call made while it is handled finds no
  // requester and cannot answer twice. The local copy keeps the name alive for the message.
  requester_.clear();
  CElementMessage answer(CElementMessage::kUsed, requester.c_str(), nullptr, kCanvasName,
                         CElementMessage::kBroadcast);
  answer.SetAnswerFlag(flags);
  if (Root()) Root()->Notification(answer.kind, &answer);
  return true;
}

int32_t CPresetLibrary::ApplyMaterialToSelection() {
  CEditedDocument* doc = Document();
  if (!doc || !material_) return 0;
  // One undo record collects the objects of the whole selection, so they are undone together; it
  // is pushed only if something was recorded.
  undo_ = std::make_unique<CMaterialUndo>();
  C3dObject* object = nullptr;
  for (uint32_t cursor = 0; doc->Model().Objects().NextSelected(object, cursor) == 0 && object;)
    if (int32_t err = ApplyMaterialToObject(object)) return err;
  if (undo_ && undo_->Count() > 0)
    if (int32_t err = doc->PushUndo(std::move(undo_))) return err;
  undo_.reset();
  // The document's current material follows too, even with nothing selected, so
  // PrepareMaterialFromSelection starts from the applied preset when it finds no object.
  if (C3dBaseMaterial* current = doc->CurrentMaterial(); current && current != material_)
    current->CopyFrom(*material_);
  doc->ObjInfoChanged(CEditedDocument::kChangeWholeDocument);
  if (Visible()) doc->Redraw(false);
  return 0;
}

// A group passes the material down to its children, at any depth, and is not recorded itself;
// cameras and invalid objects count as success so the walk goes on.
int32_t CPresetLibrary::ApplyMaterialToObject(C3dObject* object) {
  if (!object || !object->IsValid() || IsCamera(object)) return 0;
  if (object->IsGroup()) {
    for (uint32_t i = 0; i < object->ChildCount(); ++i)
      if (int32_t err = ApplyMaterialToObject(object->Child(i))) return err;
    return 0;
  }
  // Recorded before the copy below, while the object still has its old material.
  if (undo_)
    if (int32_t err = undo_->AddObject(object)) return err;
  C3dBaseMaterial* target = object->Material();
  if (!target || target == material_) return 0;
  CEditedDocument* doc = Document();
  if (doc && doc->Model().Clock().autoKey)
    return target->CopyFromAsKey(*material_, doc->Model().Clock().documentTime);
  return target->CopyFrom(*material_);
}

int32_t CPresetLibrary::ApplyObjectPreset() {
  CEditedDocument* doc = Document();
  if (!doc || !category_ || !category_->File() || category_->ShownId() == 0) return 0;
  // Read into a table of its own, so a preset that fails to read leaves the document untouched.
  auto table = std::make_unique<CElementTable>();
  if (int32_t err = ReadPresetObjects(*table, *category_->File(), category_->ShownId(), false)) {
    table->RemoveAll(true, false);
    return err;
  }
  // Gathered before the move takes the elements out of the table. A group with two children beside
  // a loose sphere gives two entries, the group and the sphere.
  std::vector<C3dObject*> tops;
  for (uint32_t i = 0; i < table->Count(); ++i) {
    C3dElement* element = nullptr;
    if (table->ElementAt(i, element) != 0 || !element || !element->IsFamily(C3dObject::kFamily)) continue;
    auto* object = static_cast<C3dObject*>(element);
    if (!object->Parent()) tops.push_back(object);
  }
  doc->Selection().Clear();
  if (int32_t err = table->MoveAllTo(doc->Model().Elements(), false)) return err;
  // The preset's objects have no undo of their own: Undo must not take back an older edit with
  // them still in the scene.
  if (int32_t err = doc->ForgetUndo()) return err;
  // The moved objects are refreshed and the object lists rebuilt before the new tops are selected
  // and drawn.
  RefreshObjects(doc->Model().Elements());
  doc->RebuildObjectLists(true);
  for (C3dObject* object : tops) doc->Selection().Add(object, false);
  doc->ObjInfoChanged(CEditedDocument::kChangeObjects);
  doc->Redraw(true);
  return 0;
}
