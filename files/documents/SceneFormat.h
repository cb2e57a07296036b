#pragma once
// The scene of a document as entries of a resource file: every element writes its own entry
// (keyed by its class name and id) with its material and track entries; the document layer
// decides which elements are written directly (the sky, the sun, table-held materials), lists the
// other objects in object lists (the root list, one child list per object with children) and
// stores the tracking links. Reading rebuilds the objects through the factory by their codes.
//
// Save: ids are made unique across every element, material, texture and picture of the save at
// its start (the first holder in table order keeps its id), and track entries are numbered from
// 1; the unique-id switch is off, so an entry that already exists fails the save with 7. Load: a
// failure leaves the elements read so far in the table given (callers load into a table of
// their own and keep it only on success).
#include <cstdint>
#include <unordered_set>

#include "quorl/QuorlTypes.h"

class C3dElement;
class C3dObjList;
class CElementTable;
class CResourceEnv;
class CSubscriber;

// What one save knows: the file, the scratch buffer and the elements written so far (an element
// is written once even when two lists name it).
struct CSceneWriter {
  CResourceEnv& file;
  CSubscriber& buffer;
  std::unordered_set<const C3dElement*> written;
};

// Load modes: open, merge (objects, links, skies and suns) and skies and suns only.
enum SceneLoadMode : int32_t { kLoadOpen = 0, kLoadMerge = 1, kLoadSkyOnly = 2 };

// Gives every element, material, texture and picture of the table an id no earlier one of them
// holds, and the tracks with keys entry ids 1, 2, 3 ... in the same walk.
void PrepareSaveIds(CElementTable& table);

// Writes the table's elements into the file (nothing for an empty table). The save reports its
// progress with the message (the caller's text; none when null).
int32_t SaveScene(CElementTable& table, CResourceEnv& file, const char* message = nullptr);
// Writes the list's elements (each with its child list) and fills the items' codes and ids.
int32_t WriteObjListElements(CSceneWriter& writer, C3dObjList& list);
// Stores the list as its entry; with the unique-id switch on a taken id is redrawn (the list
// keeps the id used), with it off a taken id gives 7.
int32_t WriteObjList(CResourceEnv& file, C3dObjList& list);
// The links of the table's objects that track a target; no entry when none does.
int32_t WriteTrackingLinks(CElementTable& table, CResourceEnv& file);

// Reads the scene in the mode, reporting progress with the message as the save does.
int32_t LoadScene(CElementTable& table, CResourceEnv& file, int32_t mode, const char* message = nullptr);
// Reads the list's entry (its class name and id): the framework's result when missing, 2 when
// malformed.
int32_t ReadObjList(CResourceEnv& file, C3dObjList& list);
// Builds the list's elements into the table, children attached to their owners; with `remove`
// the element entries read are taken out of the file.
int32_t ReadObjListElements(CElementTable& table, CResourceEnv& file, CSubscriber& buffer, C3dObjList& list,
                            bool remove);
// Sets the targets of the stored links; a link whose ends are not in the table is skipped. 6
// when the file has no links entry, 2 for a malformed one.
int32_t ReadTrackingLinks(CElementTable& table, CResourceEnv& file);
// Reads every entry of the type with the creator, in file order, into the table.
int32_t LoadElementsOfType(CElementTable& table, CResourceEnv& file, const char* type,
                           C3dElement* (*creator)());
// The after-load step of every element of the table whose own family is '3dob', in order.
int32_t RefreshObjects(CElementTable& table);
