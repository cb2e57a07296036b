#pragma once
// Operations over the groups of a document's object table: the answers the render preparation
// needs about members, the group numbers, the flags that make boolean groups traceable as one
// solid, and the rebuilding of groups from the link ids of older documents.
#include <cstdint>

class C3dObject;
class CObjectTable;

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
// Rebuilds the groups from the link ids that an older reader left in the objects' read states:
// each group takes the members of its chain and is centred on them. Nested groups are resolved
// first. 0; 2 when the ids are malformed (a chain that loops or reaches its own group, a member
// claimed by two groups, nested groups waiting on each other); 9 when a member cannot be attached.
int32_t ResolveGroupLinks(CObjectTable& table);
