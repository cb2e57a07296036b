#include "files/documents/ObjectPresets.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "files/documents/ObjLists.h"
#include "files/documents/SceneFormat.h"
#include "materials/C3dCImageList.h"
#include "math/CMath.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dObject.h"
#include "scene/CElementTable.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTrackTable.h"
#include "scene/animation/ElementIds.h"

namespace {

// Puts the unique-id switch back as it was on every way out of a preset write.
class UniqueIdsOn {
 public:
  UniqueIdsOn() : was_(ElementIds::UniqueEntryIds()) { ElementIds::SetUniqueEntryIds(true); }
  ~UniqueIdsOn() { ElementIds::SetUniqueEntryIds(was_); }

 private:
  bool was_;
};

// Tracks of a preset take fresh ids from the allocator; one that the file holds already is
// redrawn by the entry write.
void FreshTrackIds(C3dAnimElement& element) {
  for (int32_t p = 0; p < element.Tracks().Size(); ++p) {
    CAnimTrack* track = element.Tracks().GetTrack(p);
    if (!track || track->KeyCount() == 0) continue;
    const int32_t id = ElementIds::Allocate();
    track->SetEntryId(id);
    ElementIds::Release(id);
  }
  for (int32_t list = 0; list < element.GetSubElementListCount(); ++list)
    for (int32_t i = 0; i < element.GetSubElementCount(list); ++i)
      if (C3dAnimElement* sub = element.GetSubElement(list, i)) FreshTrackIds(*sub);
  if (auto* object = dynamic_cast<C3dObject*>(&element))
    for (uint32_t i = 0; i < object->ChildCount(); ++i) FreshTrackIds(*object->Child(i));
}

}  // namespace

int32_t PickPresetId(CResourceEnv& file, int32_t& id) {
  const std::vector<int32_t> taken = file.ResTypeIds("C3dRootObjList");
  auto free = [&](int32_t v) { return v != 0 && std::find(taken.begin(), taken.end(), v) == taken.end(); };
  // A file that holds every value the generator gives cannot stop the draw: past a bound the id
  // is taken above the largest.
  for (int attempts = 0; attempts < (1 << 20); ++attempts) {
    id = CMath::random_(CMath::gs());
    if (free(id)) return kResultOK;
  }
  id = std::max(*std::max_element(taken.begin(), taken.end()), 0) + 1;
  return kResultOK;
}

int32_t WritePresetObject(CResourceEnv& file, C3dObject& object, int32_t& id) {
  CSubscriber buffer(CSuCreation(&file, 0));
  if (!buffer.IsValid()) return kResultOutOfMemory;
  UniqueIdsOn unique;
  FreshTrackIds(object);
  CSceneWriter writer{file, buffer, {}};
  C3dRootObjList root(id);
  CObjListItem item;
  item.element = &object;
  int32_t result = root.Append(item);
  if (result == kResultOK) result = WriteObjListElements(writer, root);
  if (result == kResultOK) result = WriteObjList(file, root);
  if (result == kResultOK) id = root.ListId();
  return result;
}

int32_t ReadPresetObjects(CElementTable& table, CResourceEnv& file, int32_t id, bool remove) {
  CSubscriber buffer(CSuCreation(&file, 0));
  if (!buffer.IsValid()) return kResultOutOfMemory;
  C3dRootObjList root(id);
  // The preset's pictures join the document's as pictures of their own, whatever ids they had.
  C3dCImageList::FileRead pictures(C3dCImageList::Shared(), &file);
  CResourceEnv::BudgetedRead budget(file);
  int32_t result = ReadObjList(file, root);
  if (result == kResultOK) result = ReadObjListElements(table, file, buffer, root, remove);
  if (result == kResultOK && remove) file.RemoveResEntry(CResRef(root.ClassName(), id));
  return result;
}

int32_t DeletePresetObjects(CResourceEnv& file, int32_t id) {
  // The preset is read, then written again into a scratch file with the ids it was read with:
  // every entry of the scratch file (its pictures aside) is an entry of the preset.
  CElementTable objects;
  CSubscriber buffer(CSuCreation(&file, 0));
  if (!buffer.IsValid()) return kResultOutOfMemory;
  C3dRootObjList root(id);
  int32_t result = ReadObjList(file, root);
  if (result == kResultOK) result = ReadObjListElements(objects, file, buffer, root, false);
  if (result != kResultOK) return result;

  CResourceEnv scratch(file.Creator(), file.FileType());
  CSubscriber scratchBuffer(CSuCreation(&scratch, 0));
  if (!scratch.IsValid() || !scratchBuffer.IsValid()) return kResultOutOfMemory;
  const bool was = ElementIds::UniqueEntryIds();
  ElementIds::SetUniqueEntryIds(true);  // a shared material written twice is no failure here
  CSceneWriter writer{scratch, scratchBuffer, {}};
  C3dRootObjList again(id);
  for (const CObjListItem& item : root.Items())
    if (item.element) again.Append(CObjListItem{item.element, 0, 0, 0, 0});
  result = WriteObjListElements(writer, again);
  ElementIds::SetUniqueEntryIds(was);
  if (result != kResultOK) return result;

  // Child lists are removed by the ids read (a write may have redrawn one).
  std::vector<C3dObjList> pending(1, root);
  std::unordered_set<int32_t> seen;
  while (!pending.empty()) {
    C3dObjList list = pending.back();
    pending.pop_back();
    for (const CObjListItem& item : list.Items()) {
      if (item.childListId == 0 || !seen.insert(item.childListId).second) continue;
      C3dObjList children(item.childListId);
      if (ReadObjList(file, children) == kResultOK) pending.push_back(children);
      file.RemoveResEntry(CResRef("C3dObjList", item.childListId));
    }
  }
  for (const std::string& type : scratch.TypeNames()) {
    if (type == C3dCImageList::kEntryType || type == "C3dObjList") continue;
    for (int32_t entry : scratch.ResTypeIds(type.c_str())) file.RemoveResEntry(CResRef(type.c_str(), entry));
  }
  file.RemoveResEntry(CResRef(root.ClassName(), id));
  return kResultOK;
}
