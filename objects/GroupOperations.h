#pragma once
// Operations over the groups of a document's object table: the answers the render preparation
// needs about members, the group numbers, the flags that make boolean groups traceable as one
// solid, and the rebuilding of groups from the link ids of older documents.
#include <cstdint>

class C3dBox;
class C3dGroupType;
class C3dObject;
class CObjectTable;

// True when candidate is object or one of the groups that hold it.
bool IsSelfOrAncestor(const C3dObject* candidate, const C3dObject* object);
// Whether any member, at any depth, is unbounded.
bool HasUnboundedMember(const C3dObject& group);
// Whether a member that is not a plain link has the positive mode and can take part in booleans
// (a member group: when it has such a member itself).
bool HasPositiveBooleanMember(const C3dObject& group);
// 1 + the largest group number of the table's groups (1 when there is none).
int32_t NextGroupNumber(const CObjectTable& table);
// Marks the boolean members and groups of the table for a render: which groups are traced as one
// solid, which objects stay out of the ray accelerator, and each boolean member's outermost
// boolean group.
bool PrepareGroupsForRender(CObjectTable& table);
// Attaches a member keeping its world placement (re-expressed in the group's space) as a member,
// not a plain link. 0 or the attach's failure.
int32_t AttachGroupMember(C3dGroupType& group, C3dObject& member);
// Puts the group's position at the box's centre and moves its members back by that centre.
void CentreGroupOnBox(C3dObject& group, const C3dBox& box);
// Rebuilds the groups from the link ids that an older reader left in the objects' read states:
// each group takes the members of its chain and is centred on them. Nested groups are resolved
// first. 0; 2 when the ids are malformed (a chain that loops or reaches its own group, a member
// claimed by two groups, nested groups waiting on each other); 9 when a member cannot be attached.
// Once resolved, the table's objects keep no link ids.
int32_t ResolveGroupLinks(CObjectTable& table);
