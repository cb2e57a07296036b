/*
 * Rebuilds groups from link ids and marks boolean groups for a render, both by sweeping an object
 * table. ResolveGroupLinks sweeps until no group is waiting: it follows one group's chain at a
 * time, attaches the members and centres the group on their box. PrepareGroupsForRender makes
 * three sweeps (clear, mark, derive), and each relies on the one before having finished the whole
 * table. The state lies in the objects themselves: parent and child links, read states and render
 * flags.
 */
#include "objects/GroupOperations.h"

#include "math/C3dBox.h"
#include "math/C3dMatrix.h"
#include "objects/C3dGroupType.h"
#include "scene/CLocalHit.h"
#include "quorl/CProgress.h"
#include "scene/CObjectTable.h"
#include "scene/ObjectReadState.h"

namespace {

using G = C3dGroupType;

// A null pointer gives null, so table entries and parents can be passed without a check.
G* AsGroup(C3dObject* object) { return dynamic_cast<G*>(object); }
const G* AsGroup(const C3dObject* object) { return dynamic_cast<const G*>(object); }

// AttachGroupMember clears this flag, so whatever it attaches counts as a member here.
bool IsPlainLink(const C3dObject& object) { return (object.RenderFlags() & C3dObject::kRenderLinked) != 0; }

// Whether a member can take part in a boolean solid: a member group when it is boolean itself.
bool CanTakePart(const C3dObject& member) {
  // Recurses through HasPositiveBooleanMember, so a nested group is judged by its own members and
  // its CanBeBoolean is not asked.
  if (AsGroup(&member)) return HasPositiveBooleanMember(member);
  return member.CanBeBoolean();
}

// A group that this resolve rebuilds from its link ids.
bool HasLinkIds(const C3dObject* object) {
  // ResolveGroupLinks sets the ids to -1 when it succeeds, so groups it has dealt with no longer
  // pass this test.
  const ObjectReadState* state = object ? object->ReadState() : nullptr;
  return state && state->linkOwnId != -1;
}

// Linear search in table order: if two objects carry the same id, the first one is found. -1 is
// the end of a chain, not an id.
C3dObject* FindByLinkId(const CObjectTable& table, int32_t id) {
  if (id == -1) return nullptr;
  for (uint32_t i = 0; i < table.Count(); ++i) {
    C3dObject* object = table.At(i);
    if (object && object->ReadState() && object->ReadState()->linkOwnId == id) return object;
  }
  return nullptr;
}

// Takes child 0 until none is left, so no index has to survive a removal. Each child is notified
// after it has left the group; the group is told once, at the end.
void ReleaseChildren(C3dObject& group) {
  while (C3dObject* child = group.Child(0)) {
    group.Link().RemoveChild(child);
    child->TransformChanged(C3dObject::TakeChangeSerial(),
                            C3dObject::kNoticeAim | C3dObject::kNoticeTrackers);
  }
  group.ChildChanged();
}

// The translation is row 3 of the local matrix. It is written directly, so the parameters have to
// be updated from the matrix before anyone is notified.
void MoveTranslation(C3dObject& object, const C3dVector& by) {
  C3dMatrix& local = object.Transform().MutableLocalMatrix();
  local.m[3][0] += by.x;
  local.m[3][1] += by.y;
  local.m[3][2] += by.z;
  object.Transform().UpdateParams();
  object.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeAim | C3dObject::kNoticeTrackers);
}

// kDone also covers a chain that ends at an id no object carries. After kWaits the members
// attached so far are still in the group; the next attempt releases them.
enum class Chain { kDone, kWaits, kMalformed, kOutOfMemory };

// Follows a group's member chain, attaching each member and growing the box by its world bounds.
Chain FollowChain(const CObjectTable& table, G& group, C3dBox& box, bool& attachedAny) {
  int32_t id = group.ReadState()->linkFirstMemberId;
  // A chain of more links than the table has objects loops.
  for (uint32_t steps = 0;; ++steps) {
    C3dObject* member = FindByLinkId(table, id);
    if (!member) return Chain::kDone;
    // Taking in the group itself or one that holds it would make the parent links circular, and
    // walks up them would not end.
    if (steps >= table.Count() || IsSelfOrAncestor(member, &group)) return Chain::kMalformed;
    if (member->Parent()) return Chain::kMalformed;  // claimed twice, by this chain or another
    G* nested = AsGroup(member);
    // A nested group must be complete first: resolving it attaches its members and moves it to
    // their centre, which changes the placement and bounds used below.
    if (nested && HasLinkIds(nested) && !nested->MembersResolved()) return Chain::kWaits;
    // Any failure to attach is reported as out of memory, whatever code came back.
    if (AttachGroupMember(group, *member) != kResultOK) return Chain::kOutOfMemory;
    box.Union(member->GetWorldBounds());
    attachedAny = true;
    id = member->ReadState()->linkNextId;
  }
}

}  // namespace

// Attaches a member keeping its world placement: it is re-expressed in the group's pivot space.
int32_t AttachGroupMember(C3dGroupType& group, C3dObject& member) {
  // The member must have no parent yet, so that its local matrix is its world placement. The new
  // matrix is stored only after the attach succeeds; a failure leaves the member's transform as it
  // was.
  C3dMatrix local;
  C3dMatrix::Multiply(member.Transform().LocalMatrix(), group.Transform().InverseLocalToWorld(), local);
  const int32_t result = group.Link().AttachChild(&member);
  if (result != kResultOK) return result;
  member.Transform().SetLocalMatrix(local);
  member.Transform().UpdateParams();
  member.SetRenderFlags(C3dObject::kRenderLinked, false);  // a member, not a plain link
  member.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeAim | C3dObject::kNoticeTrackers);
  group.ChildChanged();
  return kResultOK;
}

void CentreGroupOnBox(C3dObject& group, const C3dBox& box) {
  const C3dVector centre((box.min.x + box.max.x) * 0.5, (box.min.y + box.max.y) * 0.5,
                         (box.min.z + box.max.z) * 0.5);
  const C3dMatrix& local = group.Transform().LocalMatrix();
  // The group moves by its distance to the centre: with a box from x = 2 to 6 and the group at x =
  // 1, it moves by 3 and stands at 4.
  MoveTranslation(group,
                  C3dVector(centre.x - local.m[3][0], centre.y - local.m[3][1], centre.z - local.m[3][2]));
  for (uint32_t c = 0; c < group.ChildCount(); ++c)
    MoveTranslation(*group.Child(c), C3dVector(-centre.x, -centre.y, -centre.z));
}

// A nested group answers through its members, not through its own IsUnbounded; a group without
// members gives false.
bool HasUnboundedMember(const C3dObject& group) {
  for (uint32_t i = 0; i < group.ChildCount(); ++i) {
    const C3dObject* child = group.Child(i);
    if (AsGroup(child) ? HasUnboundedMember(*child) : child->IsUnbounded()) return true;
  }
  return false;
}

bool HasPositiveBooleanMember(const C3dObject& group) {
  for (uint32_t i = 0; i < group.ChildCount(); ++i) {
    const C3dObject* child = group.Child(i);
    const uint32_t flags = child->RenderFlags();
    // The member needs both a boolean mode and the positive flag; a member with a mode but no
    // positive flag cannot make the group boolean by itself.
    if (IsPlainLink(*child) || !(flags & G::kRenderBoolModes) || !(flags & C3dObject::kRenderBoolPositive))
      continue;
    if (CanTakePart(*child)) return true;
  }
  return false;
}

// Gaps are not reused: groups numbered 1 and 5 give 6.
int32_t NextGroupNumber(const CObjectTable& table) {
  int32_t largest = 0;
  for (uint32_t i = 0; i < table.Count(); ++i)
    if (const G* group = AsGroup(table.At(i)); group && group->GroupNumber() > largest)
      largest = group->GroupNumber();
  return largest + 1;
}

bool PrepareGroupsForRender(CObjectTable& table) {
  const uint32_t n = table.Count();
  CProgress progress(static_cast<int32_t>(n));
  // Cleared for the whole table first: the next sweep marks children that may stand anywhere in
  // it, and clearing there could wipe a mark already set.
  for (uint32_t i = 0; i < n; ++i) {
    table.At(i)->SetRenderFlags(G::kRenderBoolMember, false);
    progress.Advance();
  }
  for (uint32_t i = 0; i < n; ++i) {
    G* group = AsGroup(table.At(i));
    if (!group) continue;
    // Each group's bounds are dropped in this sweep, before the next sweep queries any of them.
    group->InvalidateBounds();
    group->SetRenderFlags(G::kRenderHasUnbounded, HasUnboundedMember(*group));
    group->SetRenderFlags(G::kRenderBooleanGroup, false);
    if (!HasPositiveBooleanMember(*group)) continue;
    group->SetRenderFlags(G::kRenderBooleanGroup, true);
    for (uint32_t c = 0; c < group->ChildCount(); ++c) {
      C3dObject* child = group->Child(c);
      // The positive flag is not asked for here: once the group is boolean, its other members with
      // a mode are marked too.
      if (!IsPlainLink(*child) && (child->RenderFlags() & G::kRenderBoolModes) && CanTakePart(*child))
        child->SetRenderFlags(G::kRenderBoolMember, true);
    }
  }
  for (uint32_t i = 0; i < n; ++i) {
    C3dObject* object = table.At(i);
    object->SetOutermostBooleanGroup(nullptr);
    object->SetRenderFlags(G::kRenderNotAccelerated, false);
    G* group = AsGroup(object);
    if (group) {
      group->SetRenderFlags(G::kRenderTracedAsSolid, false);
      group->SetRenderFlags(G::kRenderNotAccelerated, true);
      group->QueryWorldBounds();
    }
    // The member and boolean group flags were settled by the sweep before and do not change in
    // this one, so the climb below reads final values whatever the table order.
    const uint32_t flags = object->RenderFlags();
    if (flags & G::kRenderBoolMember) {
      object->SetRenderFlags(G::kRenderNotAccelerated, true);
      C3dObject* outermost = object->Parent();
      // Climbs while the group is itself a boolean member. For a sphere in A, with A a boolean
      // member of B and B a member of nothing, it starts at A and stops at B.
      while (outermost && (outermost->RenderFlags() & G::kRenderBoolMember) && AsGroup(outermost->Parent()))
        outermost = outermost->Parent();
      object->SetOutermostBooleanGroup(outermost);
    }
    // Only the outermost boolean group is traced as a solid, which undoes the exclusion set above
    // for groups; nested boolean groups stay out of the accelerator.
    if (group && (flags & G::kRenderBooleanGroup) && !(flags & G::kRenderBoolMember)) {
      group->SetRenderFlags(G::kRenderTracedAsSolid, true);
      group->SetRenderFlags(G::kRenderNotAccelerated, false);
    }
  }
  return true;
}

int32_t ResolveGroupLinks(CObjectTable& table) {
  uint32_t groups = 0;
  for (uint32_t i = 0; i < table.Count(); ++i)
    if (AsGroup(table.At(i)) && HasLinkIds(table.At(i))) ++groups;
  // Each pass resolves at least one group unless the waiting groups wait on each other.
  for (uint32_t pass = 0;; ++pass) {
    if (pass > groups) return kResultBadFormat;
    bool postponed = false;
    for (uint32_t i = 0; i < table.Count(); ++i) {
      G* group = AsGroup(table.At(i));
      if (!group || !HasLinkIds(group) || group->MembersResolved()) continue;
      // A group that had to wait is numbered again, and higher, since its earlier number counts
      // towards the largest.
      group->SetGroupNumber(NextGroupNumber(table));
      group->SetResolving(true);
      // Members left from an attempt that had to wait must go first, or FollowChain would see
      // their parent and call the chain malformed.
      ReleaseChildren(*group);
      C3dBox box(C3dVector(CLocalHit::kNone), C3dVector(-CLocalHit::kNone));  // empty
      bool attachedAny = false;
      const Chain chain = FollowChain(table, *group, box, attachedAny);
      if (chain == Chain::kMalformed || chain == Chain::kOutOfMemory) {
        group->SetResolving(false);
        return chain == Chain::kMalformed ? kResultBadFormat : kResultOutOfMemory;
      }
      if (chain == Chain::kWaits) {
        postponed = true;  // its nested group is resolved first
        continue;
      }
      group->SetMembersResolved(true);
      group->SetResolving(false);
      group->InvalidateBounds();
      if (!attachedAny) continue;  // an empty box has no centre: the group stays where it is
      CentreGroupOnBox(*group, box);
    }
    if (!postponed) break;
  }
  // The ids meant something only within the read that gave them: a later read into the same
  // table (a merge) must not find these objects by its own ids.
  for (uint32_t i = 0; i < table.Count(); ++i)
    if (ObjectReadState* state = table.At(i) ? table.At(i)->ReadState() : nullptr)
      state->linkOwnId = state->linkNextId = state->linkFirstMemberId = -1;
  return kResultOK;
}

// Walks up from object, starting with object itself; a null object gives false.
bool IsSelfOrAncestor(const C3dObject* candidate, const C3dObject* object) {
  for (const C3dObject* p = object; p; p = p->Parent())
    if (p == candidate) return true;
  return false;
}
