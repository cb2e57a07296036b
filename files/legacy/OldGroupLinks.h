#pragma once
// The groups of a previous-version document carry their members' keys (family, kind, id); once
// every object is read, each group takes the members found in the table and is centred on them.
#include <cstdint>

class CElementTable;

// Links every group of the table that holds a pending member list. A member not found, the
// group itself, one of its ancestors or an object that already has a parent is skipped, so no
// cycle can arise. 0, or the attach's failure.
int32_t LinkOldGroups(CElementTable& table);
