/*
 * Fills an element table from a resource file. LoadScene first reads the root object list,
 * creating each object and following its child lists recursively, then applies the tracking links,
 * and last reads the skies and suns by their entry type. The links come after the objects because
 * both ends of a link are looked up in the table. A step that fails returns its code at once, and
 * the elements already added stay in the table.
 */
#include <unordered_set>
#include <vector>

#include "files/documents/ElementFactory.h"
#include "files/documents/ObjLists.h"
#include "files/documents/SceneFormat.h"
#include "objects/C3dGroupType.h"
#include "objects/C3dSunLight.h"
#include "quorl/CProgress.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "quorl/QuorlError.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/C3dObject.h"
#include "scene/CElementTable.h"

namespace {

// Lists nest no deeper than this: a file whose child lists go further is taken as damaged
// rather than followed down the stack.
constexpr int32_t kMaxListDepth = 256;

// Walks one tree of object lists: Read creates the objects of a list and ReadChildren loads the
// list below one of them, each calling the other. The set of lists already read is shared by the
// whole walk.
class ListReader {
 public:
  ListReader(CElementTable& table, CResourceEnv& file, CSubscriber& buffer, bool remove)
      : table_(table), file_(file), buffer_(buffer), remove_(remove) {}

  int32_t Read(C3dObjList& list, int32_t depth) {
    CProgress progress(int32_t(list.Items().size()));
    for (CObjListItem& item : list.Items()) {
      // Cleared first, so that a group dropped below leaves a null element, which ReadChildren
      // passes over.
      item.element = nullptr;
      C3dObject* object = nullptr;
      int32_t result = CreateElementFromCodes(item.family, item.kind, item.id, object, file_, buffer_);
      if (result != kResultOK) return result;
      object->AfterLoad();
      if (auto* group = dynamic_cast<C3dGroupType*>(object)) {
        if (item.childListId == 0) {  // a group without members has nothing to hold
          delete object;
          progress.Advance();
          continue;
        }
        group->SetMembersResolved(true);
      }
      // From here the table holds the object. It is deleted here only when the table refuses it; a
      // later failure in its children leaves it in the table.
      result = table_.Add(object);
      if (result != kResultOK) {
        delete object;
        return result;
      }
      item.element = object;
      if (item.childListId != 0) {
        result = ReadChildren(*object, item.childListId, depth);
        if (result != kResultOK) return result;
      }
      // Done after the children are read, so an object whose child list fails keeps its entry in
      // the file.
      if (remove_) object->DeleteFromFile(&buffer_, item.id);
      progress.Advance();
    }
    return kResultOK;
  }

 private:
  // The outermost list is read at depth 0, so 256 levels below it are followed: at depth 255 the
  // call still reads a list, at depth 256 it is refused. A list 5 with an item naming list 5 again
  // fails at the second insert.
  int32_t ReadChildren(C3dObject& owner, int32_t listId, int32_t depth) {
    // Each child list is read once: a list that names itself or an ancestor's list again is
    // damaged, and following it would never end.
    if (depth >= kMaxListDepth || !listsRead_.insert(listId).second) return kResultBadFormat;
    C3dObjList children(listId);
    int32_t result = ReadObjList(file_, children);
    if (result == kResultOK) result = Read(children, depth + 1);
    if (result != kResultOK) return result;
    // Children are attached in list order, and only after the whole list and everything below it
    // was read.
    for (const CObjListItem& child : children.Items()) {
      auto* object = static_cast<C3dObject*>(child.element);
      if (!object) continue;
      result = owner.Link().AttachChild(object);
      if (result != kResultOK) return result;
    }
    return kResultOK;
  }

  CElementTable& table_;
  CResourceEnv& file_;
  CSubscriber& buffer_;
  bool remove_;
  std::unordered_set<int32_t> listsRead_;
};

C3dElement* NewSky() { return C3dBaseSky::Create(); }

C3dElement* NewSun() { return C3dSunLight::Create(); }

}  // namespace

int32_t ReadObjList(CResourceEnv& file, C3dObjList& list) {
  std::vector<uint8_t> bytes;
  if (!file.GetEntryBytes(CResRef(list.ClassName(), list.ListId()), bytes)) return QuorlError_(file.Error());
  return list.Decode(bytes.data(), bytes.size());
}

int32_t ReadObjListElements(CElementTable& table, CResourceEnv& file, CSubscriber& buffer, C3dObjList& list,
                            bool remove) {
  // A new reader for each call, so the set of lists already read starts empty.
  ListReader reader(table, file, buffer, remove);
  return reader.Read(list, 0);
}

int32_t ReadTrackingLinks(CElementTable& table, CResourceEnv& file) {
  std::vector<uint8_t> bytes;
  if (!file.GetEntryBytes(CResRef(C3dObjTrackList::kClassName, C3dObjTrackList::kListId), bytes))
    return QuorlError_(file.Error());
  C3dObjTrackList links;
  const int32_t decoded = links.Decode(bytes.data(), bytes.size());
  if (decoded != kResultOK) return decoded;
  for (const CTrackLink& link : links.Links()) {
    C3dElement* tracker = nullptr;
    C3dElement* target = nullptr;
    if (table.FindById(link.family, link.kind, link.id, tracker) != kResultOK ||
        table.FindById(link.targetFamily, link.targetKind, link.targetId, target) != kResultOK)
      continue;  // an end that is not in the document: the later links still hold
    auto* trackerObject = dynamic_cast<C3dObject*>(tracker);
    auto* targetObject = dynamic_cast<C3dObject*>(target);
    // An end that is no C3dObject, or an object tracking itself, drops this link without failing
    // the load.
    if (!trackerObject || !targetObject || trackerObject == targetObject) continue;
    const int32_t result = trackerObject->SetTrackTarget(targetObject);
    // Running out of memory ends the load. Any other refusal costs just this one link.
    if (result == kResultOutOfMemory) return result;
  }
  return kResultOK;
}

int32_t LoadElementsOfType(CElementTable& table, CResourceEnv& file, const char* type,
                           C3dElement* (*creator)()) {
  const std::vector<int32_t> ids = file.ResTypeIds(type);
  // A file without entries of this type is a success, decided before the buffer is made.
  if (ids.empty()) return kResultOK;
  CSubscriber buffer(CSuCreation(&file, 0));
  if (!buffer.IsValid()) return kResultNotValid;
  CProgress progress(int32_t(ids.size()));
  for (int32_t id : ids) {
    C3dElement* element = nullptr;
    int32_t result = ReadElementEntry(file, buffer, id, element, creator);
    if (result != kResultOK) return result;
    result = table.Add(element);
    if (result != kResultOK) {
      delete element;
      return result;
    }
    progress.Advance();
  }
  return kResultOK;
}

int32_t LoadScene(CElementTable& table, CResourceEnv& file, int32_t mode, const char* message) {
  CProgress whole(1, message);
  // Any other mode skips the object tree and the links and loads just the skies and suns.
  if (mode == kLoadOpen || mode == kLoadMerge) {
    CSubscriber buffer(CSuCreation(&file, 0));
    if (!buffer.IsValid()) return kResultOutOfMemory;
    C3dRootObjList root;
    int32_t result = ReadObjList(file, root);
    if (result == kResultOK) result = ReadObjListElements(table, file, buffer, root, false);
    if (result != kResultOK) return result;
    result = ReadTrackingLinks(table, file);
    // WriteTrackingLinks writes no entry when nothing is tracked, so a missing one is normal here.
    if (result != kResultOK && result != kResultNotFound) return result;
    whole.Advance();
  }
  const int32_t result = LoadElementsOfType(table, file, C3dBaseSky::kClassName, &NewSky);
  if (result != kResultOK) return result;
  return LoadElementsOfType(table, file, "C3dSunLight", &NewSun);
}

int32_t RefreshObjects(CElementTable& table) {
  for (uint32_t i = 0; i < table.Count(); ++i) {
    C3dElement* element = nullptr;
    const int32_t result = table.ElementAt(i, element);
    if (result != kResultOK) return result;
    // The family is compared exactly before the cast; elements reporting another family are passed
    // over.
    if (element->GetFamily() == C3dObject::kFamily) static_cast<C3dObject*>(element)->AfterLoad();
  }
  return kResultOK;
}
