#pragma once
// The store of elements: the document's table of every object, light, camera, material and
// texture, and the private tables of the clipboard, undo and preset libraries. An element belongs
// to at most one table; the table gives it its id and its use, deletion goes through it, and the
// document's load and save walk it. Entries stay in the order they were added.
//
// Entries live in a typed spool table; every operation that reads them holds it for its duration.
#include <cstdint>

#include "math/CDynArray.h"
#include "math/CTypedTable.h"
#include "quorl/QuorlTypes.h"
#include "scene/C3dElement.h"

class CDocumentModel;
class CObjectTable;
class CSpoolSys;

// One entry: the element and the spool system's entry words (passed as given, never read here).
struct CElementTableEntry {
  C3dElement* element;
  uint32_t words[3];
  CCFEntryData data;
};

class CElementTable : public CTypedTable<CElementTableEntry>, public CElementOwner {
 public:
  // Entry words passed by every caller; the spool system reads them, the model never does.
  static constexpr uint32_t kEntryWord1 = 0x3fffffff;
  static constexpr uint32_t kDefaultGrowth = 16;

  explicit CElementTable(CSpoolSys* system = nullptr, uint32_t growthStep = kDefaultGrowth);
  // The table of the document: the elements it holds belong to that document.
  explicit CElementTable(CDocumentModel& document);
  // Removes and deletes every element still held, last first.
  ~CElementTable() override;

  virtual int32_t OnAdd(C3dElement* element);
  virtual int32_t OnRemove(C3dElement* element);
  // Removes the entries at the listed indices (distinct, increasing), last first; the first
  // failing OnRemove ends the loop after its entry is gone.
  virtual int32_t RemoveListed(const CDynArray<uint32_t>& indices, bool deleteElements, bool compact);

  int32_t RemoveElement(C3dElement* element, bool deleteIt) override {
    return Remove(element, deleteIt, false);
  }
  CDocumentModel* Document() const override { return document_; }

  // 15 when the element belongs to a table; 12 when the table cannot grow.
  int32_t Add(C3dElement* element, uint32_t word1 = kEntryWord1, uint32_t word2 = 0, uint32_t word3 = 0);
  // 6 when the table holds no entry of the element (which is then left alone).
  int32_t Remove(C3dElement* element, bool deleteElement, bool compact);
  // Every entry, last first; a failure does not stop the loop.
  int32_t RemoveAll(bool deleteElements, bool compact);

  int32_t ElementAt(uint32_t index, C3dElement*& out);
  int32_t CountKind(FourCC family, FourCC kind, uint32_t& count);
  // Exact, case-sensitive name search from the cursor, forward to the last entry or backward to
  // the first; the cursor is left where the search stopped. 6 for an empty table (cursor 0) or no
  // match, 16 for a cursor at or past the count.
  int32_t FindName(uint32_t& cursor, const char* name, C3dElement*& out, bool backward);
  int32_t FindNameFrom(const char* name, C3dElement*& out, bool backward);
  int32_t FindNamed(const char* name, FourCC family, FourCC kind, C3dElement*& out);
  int32_t FindById(FourCC family, FourCC kind, int32_t id, C3dElement*& out);
  // Appends the scene objects of the family, in table order; 9 when the destination cannot grow.
  int32_t CollectFamily(FourCC family, CObjectTable& destination, bool append);
  int32_t CollectFamilyExcept(FourCC family, CObjectTable& destination, FourCC exceptFamily,
                              FourCC exceptKind, bool append);
  // Called on the element's own table: moves it into the destination (0 when it is there).
  int32_t MoveElementTo(C3dElement* element, CElementTable& destination);
  // Moves every element, last first, clearing their ids when asked so that the destination gives
  // new ones. A failed add stops the move: the elements moved so far belong to the destination
  // alone, and the one that could not move stays here.
  int32_t MoveAllTo(CElementTable& destination, bool clearIds);

  bool Modified() const { return modified_; }
  void SetModified(bool on) { modified_ = on; }
  uint32_t IterationCounter() const { return iterations_; }

 private:
  using Entry = CElementTableEntry;

  Entry* EntryAt(uint32_t i) { return ItemAt(i); }
  void Compact() { Resize(Count(), true, false); }
  template <class Match>
  int32_t FindFirst(Match match, C3dElement*& out);
  int32_t Collect(FourCC family, CObjectTable& destination, bool append, bool except, FourCC exceptFamily,
                  FourCC exceptKind);

  CDocumentModel* document_ = nullptr;
  uint32_t iterations_ = 0;
  bool modified_ = false;
};
