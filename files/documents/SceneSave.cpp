/*
 * Writes an element table into a resource file. SaveScene first gives every element it can reach
 * an id of its own, then writes suns and non-objects directly, and gathers the objects without a
 * parent in a root list. That list is written depth first, so a child list is stored before the
 * list that names it, and the tracking links come last. The order matters because entries, lists
 * and links refer to each other by id, so no id may change once writing has begun. A set of
 * written elements, shared through the writer, keeps an element from being stored twice.
 */
#include <unordered_map>
#include <unordered_set>

#include "files/documents/ObjLists.h"
#include "files/documents/SceneFormat.h"
#include "materials/C3dBaseTexture.h"
#include "materials/C3dCImage.h"
#include "materials/C3dTexture.h"
#include "materials/CPictTexture.h"
#include "objects/C3dSunLight.h"
#include "quorl/CProgress.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "quorl/QuorlError.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dLight.h"
#include "scene/C3dObject.h"
#include "scene/CElementTable.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/ElementIds.h"
#include "scene/animation/TrackEntries.h"

namespace {

// The walk of the id pass: every element reached once, in table order, each followed by what it
// carries (an object's material, a material's textures, a picture texture's picture).
class SaveIdPass {
 public:
  // The first holder of an id keeps it, and a later one gets a new id: of two elements with id 12,
  // the one met first stays 12. An id of 0 counts as none. The set of seen pointers ends the walk
  // where elements are shared or refer back to each other.
  void Visit(C3dElement* element) {
    if (!element || !seen_.insert(element).second) return;
    int32_t id = element->Id();
    if (id == 0 || used_.count(id)) {
      id = ElementIds::Allocate();
      element->SetId(id);
      ElementIds::Release(id);  // the element holds it now
    }
    // Recorded before going down, so that a sub-element carrying the same id is the one that gets
    // renumbered.
    used_.insert(id);
    if (auto* anim = dynamic_cast<C3dAnimElement*>(element)) {
      NumberTracks(*anim);
      for (int32_t list = 0; list < anim->GetSubElementListCount(); ++list)
        for (int32_t i = 0; i < anim->GetSubElementCount(list); ++i) Visit(anim->GetSubElement(list, i));
    }
    if (auto* object = dynamic_cast<C3dObject*>(element)) Visit(object->Material());
    if (auto* material = dynamic_cast<C3dBaseMaterial*>(element)) VisitTextures(*material);
    if (auto* texture = dynamic_cast<CPictTexture*>(element)) VisitPicture(texture->Image());
    if (auto* sky = dynamic_cast<C3dBaseSky*>(element)) {
      Visit(sky->CloudTexture(0));
      Visit(sky->CloudTexture(1));
    }
  }

 private:
  void NumberTracks(C3dAnimElement& element) {
    for (int32_t p = 0; p < element.Tracks().Size(); ++p) {
      CAnimTrack* track = element.Tracks().GetTrack(p);
      // Numbers run on across all elements of the pass, starting at 1. A track without keys uses
      // up no number and keeps the entry id it had.
      if (track && track->KeyCount() > 0) track->SetEntryId(nextTrackId_++);
    }
  }

  void VisitTextures(C3dBaseMaterial& material) {
    for (int32_t c = 0; c < C3dBaseMaterial::kColorChannels; ++c)
      for (C3dBaseTexture* texture : material.ColorChannel(c).slot) Visit(texture);
    for (int32_t c = 0; c < C3dBaseMaterial::kValueChannels; ++c)
      for (C3dBaseTexture* texture : material.ValueChannel(c).slot) Visit(texture);
  }

  // Pictures share the set of used ids with the elements, so a picture does not end up with an id
  // an element already took earlier in the pass.
  void VisitPicture(C3dCImage* picture) {
    if (!picture || !pictures_.insert(picture).second) return;
    int32_t id = picture->ResourceId();
    if (id == 0 || used_.count(id)) {
      // The picture's own identity is preferred when it is nonzero and still free; a new id is
      // allocated only otherwise.
      if (!used_.count(picture->Identity()) && picture->Identity() != 0) {
        picture->ResetResourceId();
      } else {
        picture->SetResourceId(ElementIds::Allocate());
      }
      // Read back from the picture, so the set records the id it really has after either branch.
      id = picture->ResourceId();
    }
    used_.insert(id);
  }

  std::unordered_set<const C3dElement*> seen_;
  std::unordered_set<const C3dCImage*> pictures_;
  std::unordered_set<int32_t> used_;
  int32_t nextTrackId_ = 1;
};

// Writes one element unless this save wrote it already. With the unique-id switch off an entry
// of that class and id that is there already is refused with 7 rather than written over.
int32_t WriteElementOnce(CSceneWriter& writer, C3dElement* element) {
  if (writer.written.count(element)) return kResultOK;
  if (!ElementIds::UniqueEntryIds()) {
    uint32_t reference = 0;
    if (writer.file.FindEntry(CResRef(element->GetClassName(), element->Id()), reference) == kResultOK)
      return kResultExists;
  }
  const int32_t result = element->WriteElement(&writer.file, &writer.buffer);
  if (result != kResultOK) return result;
  // Marked only after success, so a failed write is not taken for a finished one.
  writer.written.insert(element);
  return kResultOK;
}

// Suns are kept out of the object lists: SaveScene writes them as plain elements, and LoadScene
// finds them again by their type.
bool IsSun(const C3dElement* element) {
  return element->GetFamily() == C3dLight::kLightFamily && element->GetKind() == C3dSunLight::kKind;
}

// A new entry holding the bytes: 7 when the key is taken, the file's error (the entry removed)
// when the bytes cannot be stored.
int32_t PutNewEntry(CResourceEnv& file, CResRef& key, const std::vector<uint8_t>& bytes) {
  bool added = false;
  const int32_t made = AddDocEntry(&file, key, added);
  if (made != kResultOK) return made;
  if (!added) return kResultExists;
  if (!file.PutEntryBytes(key, bytes.data(), uint32_t(bytes.size()))) {
    // Fetched before the entry is removed, so that the code returned is that of the failed store.
    const int32_t error = QuorlError_(file.Error());
    file.RemoveResEntry(key);
    return error;
  }
  return kResultOK;
}

}  // namespace

void PrepareSaveIds(CElementTable& table) {
  SaveIdPass pass;
  // An element the table cannot deliver is skipped here; SaveScene asks for it again and returns
  // the error.
  for (uint32_t i = 0; i < table.Count(); ++i) {
    C3dElement* element = nullptr;
    if (table.ElementAt(i, element) == kResultOK) pass.Visit(element);
  }
}

int32_t WriteObjList(CResourceEnv& file, C3dObjList& list) {
  const std::vector<uint8_t> bytes = list.Encode();
  CResRef key(list.ClassName(), list.ListId());
  const int32_t put = PutNewEntry(file, key, bytes);
  if (put != kResultOK) return put;
  // The list takes the id its entry was stored under, which the parent's item then copies as its
  // childListId.
  list.SetListId(key.id);
  return kResultOK;
}

// Writes each object and then, if it has children, a list for them. For an object with id 5 and
// one child with id 9: object 5 is written, then child 9, then the child list, and only then is
// the list's id put into the item of object 5. The caller writes the given list itself, once its
// items are filled in here.
int32_t WriteObjListElements(CSceneWriter& writer, C3dObjList& list) {
  CProgress progress(int32_t(list.Items().size()));
  for (CObjListItem& item : list.Items()) {
    auto* object = dynamic_cast<C3dObject*>(item.element);
    // Also catches an item without an element, since casting a null pointer gives null.
    if (!object) return kResultNotHandled;
    int32_t result = WriteElementOnce(writer, object);
    if (result != kResultOK) return result;
    item.family = object->GetFamily();
    item.kind = object->GetKind();
    item.id = object->Id();
    // Zero stands for no children. On loading, a group with a zero here is dropped.
    item.childListId = 0;
    if (object->ChildCount() == 0) {
      progress.Advance();
      continue;
    }
    // The child list asks for its owner's id as its own list id.
    C3dObjList children(object->Id());
    for (uint32_t i = 0; i < object->ChildCount(); ++i) {
      CObjListItem child;
      child.element = object->Child(i);
      result = children.Append(child);
      if (result != kResultOK) return result;
    }
    result = WriteObjListElements(writer, children);
    if (result == kResultOK) result = WriteObjList(writer.file, children);
    if (result != kResultOK) return result;
    item.childListId = children.ListId();
    progress.Advance();
  }
  return kResultOK;
}

// Runs after the ids are settled, since a link stores the ids of both its ends and would point
// nowhere if one changed later.
int32_t WriteTrackingLinks(CElementTable& table, CResourceEnv& file) {
  C3dObjTrackList links;
  for (uint32_t i = 0; i < table.Count(); ++i) {
    C3dElement* element = nullptr;
    if (table.ElementAt(i, element) != kResultOK || !element->IsFamily(C3dObject::kFamily)) continue;
    auto* object = dynamic_cast<C3dObject*>(element);
    C3dObject* target = object ? object->TrackTarget() : nullptr;
    if (!target) continue;
    CTrackLink link{object->GetFamily(), object->GetKind(), object->Id(),
                    target->GetFamily(), target->GetKind(), target->Id()};
    const int32_t result = links.Append(link);
    if (result != kResultOK) return result;
  }
  // No entry is written for a scene without links, and LoadScene accepts that it is missing.
  if (links.Links().empty()) return kResultOK;
  const std::vector<uint8_t> bytes = links.Encode();
  CResRef key(C3dObjTrackList::kClassName, C3dObjTrackList::kListId);
  return PutNewEntry(file, key, bytes);
}

int32_t SaveScene(CElementTable& table, CResourceEnv& file, const char* message) {
  if (table.Count() == 0) return kResultOK;
  CSubscriber buffer(CSuCreation(&file, 0));
  if (!buffer.IsValid()) return kResultOutOfMemory;
  CSceneWriter writer{file, buffer, {}};
  C3dRootObjList root;
  CProgress whole(1, message);
  // With the switch off, WriteElementOnce refuses to write over an entry that is already there.
  // The id pass that follows makes the ids distinct, so elements of one save do not collide.
  ElementIds::SetUniqueEntryIds(false);
  PrepareSaveIds(table);
  {
    // The enclosing block ends this progress before the object lists start their own.
    CProgress elements(int32_t(table.Count()));
    for (uint32_t i = 0; i < table.Count(); ++i) {
      C3dElement* element = nullptr;
      int32_t result = table.ElementAt(i, element);
      if (result != kResultOK) return result;
      if (!element->IsFamily(C3dObject::kFamily) || IsSun(element)) {
        result = WriteElementOnce(writer, element);
        if (result != kResultOK) return result;
        elements.Advance();
        continue;
      }
      auto* object = dynamic_cast<C3dObject*>(element);
      // An object with a parent is left out of the root list, because the child list of its parent
      // brings it in.
      if (!object || object->Parent()) continue;
      CObjListItem item;
      item.element = object;
      result = root.Append(item);
      if (result != kResultOK) return result;
    }
  }
  if (!root.Items().empty()) {
    int32_t result = WriteObjListElements(writer, root);
    if (result == kResultOK) result = WriteObjList(file, root);
    if (result != kResultOK) return result;
  }
  const int32_t result = WriteTrackingLinks(table, file);
  whole.Advance();
  return result;
}
