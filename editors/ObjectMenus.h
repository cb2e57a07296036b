#pragma once
// Picking an object of the scene from a dialog: the objects' popup (no cameras, no sun, names in
// their natural order) and a link subtree to keep out of it.
#include <cstdint>
#include <functional>
#include <string>

#include "editors/CObjectMenu.h"
#include "quorl/QGeometry.h"

class C3dObject;
class CEditedDocument;
class CObjectTable;
class CPaletteCanvas;
class CResourceEnv;

// Appends the object and, depth first, its link children and theirs: 0, or 9 when the list
// cannot grow.
int32_t CollectLinkSubtree(CObjectTable& list, C3dObject* object);

// Builds the menu from the dialog's menu resource and the window's objects, those in `excluded`
// left out, unnamed ones given their default names first: 0, 9 when the object table cannot be
// walked or a list cannot grow, or the menu's loading error. The menu is kept only when built.
int32_t BuildObjectMenu(CObjectMenu& menu, CPaletteCanvas& dialog, CEditedDocument& window,
                        const CObjectTable* excluded);
// The same over any table, with the naming of unnamed objects given.
int32_t BuildObjectMenuFrom(CObjectMenu& menu, CResourceEnv* env, const CObjectTable& objects,
                            const std::function<void(C3dObject*)>& nameUnnamed, const CObjectTable* excluded);

// Pops the menu up at a desktop point (building it first when needed) with the current choice
// checked (item 1 for none or for an object no longer in the scene, else the object's item;
// `checkItem` > 0 checks that fixed item instead) and tells what was chosen; the dialog comes to
// the front again.
CObjectMenu::Pick PickFromObjectMenu(CObjectMenu& menu, CPaletteCanvas& dialog, CEditedDocument& window,
                                     QPoint desktop, const C3dObject* current, int32_t checkItem = 0);
// The text a dialog shows for a choice: the object's name, or the text of item 1 for none.
std::string ObjectMenuLinkText(const CObjectMenu& menu, const CObjectMenu::Pick& pick);
