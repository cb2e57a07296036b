/*
 * Turns the member keys that old groups were read with into real parent and child links. One pass
 * over the table gathers the groups still waiting, a second looks each key up and attaches what it
 * finds, and a last one centres the groups. It relies on every member already standing in the
 * table.
 */
#include "files/legacy/OldGroupLinks.h"

#include <vector>

#include "math/C3dBox.h"
#include "objects/C3dGroupType.h"
#include "objects/GroupOperations.h"
#include "quorl/QuorlResults.h"
#include "scene/CElementTable.h"
#include "terrain/C3dHeightField.h"

namespace {

C3dObject* FindMember(CElementTable& table, const COldMemberEntry& key) {
  C3dElement* found = nullptr;
  const FourCC family = key.words[0];
  const FourCC kind = key.words[1];
  const int32_t id = static_cast<int32_t>(key.words[2]);
  // A key may name the plain height field while the field stands under the symmetric kind, so that
  // kind is tried second.
  if (table.FindById(family, kind, id, found) != kResultOK && kind == C3dHeightField::kKindPlain)
    table.FindById(family, C3dHeightField::kKindSymmetric, id, found);
  return dynamic_cast<C3dObject*>(found);
}

void CentreOnMembers(C3dGroupType& group) {
  if (group.ChildCount() == 0) return;  // an empty box has no centre
  C3dBox box = group.Child(0)->GetWorldBounds();
  for (uint32_t c = 1; c < group.ChildCount(); ++c) box.Union(group.Child(c)->GetWorldBounds());
  CentreGroupOnBox(group, box);
}

}  // namespace

int32_t LinkOldGroups(CElementTable& table) {
  std::vector<C3dGroupType*> groups;
  for (uint32_t i = 0; i < table.Count(); ++i) {
    C3dElement* element = nullptr;
    if (table.ElementAt(i, element) != kResultOK) continue;
    auto* group = dynamic_cast<C3dGroupType*>(element);
    if (group && group->OldMemberList() && !group->MembersResolved()) groups.push_back(group);
  }
  for (C3dGroupType* group : groups) {
    CDynArray<COldMemberEntry>& keys = *group->OldMemberList();
    group->SetResolving(true);
    for (uint32_t k = 0; k < keys.Count(); ++k) {
      C3dObject* member = FindMember(table, keys[k]);
      if (!member || member->Parent() || IsSelfOrAncestor(member, group)) continue;
      const int32_t result = AttachGroupMember(*group, *member);
      if (result != kResultOK) {
        group->SetResolving(false);
        return result;
      }
    }
    // Reached only when no attach failed; after a failure the keys stay and the group still counts
    // as unresolved.
    keys.Remove(0, keys.Count());
    group->SetResolving(false);
    group->InvalidateBounds();
    group->SetMembersResolved(true);
  }
  // Centring waits until all groups are linked, because the bounds of a nested group depend on its
  // own members.
  for (C3dGroupType* group : groups) CentreOnMembers(*group);
  return kResultOK;
}
