/*
 * Stores element pointers in spool memory and matches each listing with an attach call and each
 * removal with a detach call on the element. Add refuses an element that already has an owner; the
 * removal methods take the entry out under a hold, then call OnRemove, and delete only after that.
 * The searches hold the table, walk its entries by index and count each visit in iterations_. The
 * move methods pair a detach here with an Add there, so an element changes tables without being
 * deleted.
 */
#include "scene/CElementTable.h"

#include <algorithm>
#include <cstring>

#include "quorl/CHolder.h"
#include "quorl/CSpoolSys.h"
#include "quorl/QuorlError.h"
#include "scene/C3dObject.h"
#include "scene/CObjectTable.h"

// A constructor has no result to return, so a refused subscription is recorded by invalidating the
// table.
CElementTable::CElementTable(CSpoolSys* system, uint32_t growthStep)
    : CTypedTable(Creation(system, 0, growthStep)) {
  // Tables of the clipboard, undo and presets may live outside any spool system; a table in one
  // is attached to it as the framework's tables are.
  if (system && IsValid() &&
      !Subscribe(Parms(0, CResRef(), CSmRef(), nullptr, &CSpoolSys::SSCFProc, kEntryWord1)))
    Invalidate();
}

CElementTable::CElementTable(CDocumentModel& document) : CElementTable() { document_ = &document; }

// Inside a destructor a virtual call reaches this class's OnRemove, not an override in a derived
// class.
CElementTable::~CElementTable() { RemoveAll(true, false); }

int32_t CElementTable::OnAdd(C3dElement* element) { return element->AttachToTable(this); }

int32_t CElementTable::OnRemove(C3dElement* element) { return element->DetachFromTable(); }

int32_t CElementTable::Add(C3dElement* element, uint32_t word1, uint32_t word2, uint32_t word3) {
  if (!element) return kResultNotHandled;
  // Refusing any owned element, even one owned by this table, keeps an element from being listed
  // twice.
  if (element->OwningTable()) return kResultAlreadyOwned;
  Entry entry{};
  entry.element = element;
  entry.words[0] = word1;
  entry.words[1] = word2;
  entry.words[2] = word3;
  if (!Insert(Count(), &entry, 1)) return kResultTableFull;
  modified_ = true;
  return OnAdd(element);
}

int32_t CElementTable::Remove(C3dElement* element, bool deleteElement, bool compact) {
  if (Count() == 0 || !element) return kResultNotFound;
  int32_t result = kResultNotFound;
  {
    // The hold ends with this block, so OnRemove, the delete and Compact run when it is no longer
    // in force.
    CHolder hold(this, true, false);
    if (!hold.IsHeld()) return QuorlError_(Error());
    for (uint32_t i = 0; i < Count(); ++i) {
      ++iterations_;
      if (EntryAt(i)->element != element) continue;
      CTypedTable::Remove(i, 1);
      result = kResultOK;
      break;
    }
  }
  if (result != kResultOK) return result;
  // Detaching calls into the element, so it must come before the delete. The delete follows even
  // when detaching fails.
  result = OnRemove(element);
  if (deleteElement) delete element;
  if (compact) Compact();
  return result;
}

int32_t CElementTable::RemoveListed(const CDynArray<uint32_t>& indices, bool deleteElements, bool compact) {
  int32_t result = kResultOK;
  // Going from the last index down keeps the remaining indices valid: for 1 and 4, entry 4 goes
  // first; taking 1 first would shift entry 4 to 3. An empty list skips the loop, because k is
  // tested before it is decremented.
  for (uint32_t k = indices.Count(); k-- > 0;) {
    const uint32_t i = indices[k];
    C3dElement* element = nullptr;
    {
      CHolder hold(this, true, false);
      if (!hold.IsHeld()) return QuorlError_(Error());
      if (i >= Count()) return kResultOutOfRange;
      element = EntryAt(i)->element;
      CTypedTable::Remove(i, 1);
    }
    result = OnRemove(element);
    if (deleteElements) delete element;
    if (result != kResultOK) break;
  }
  if (compact) Compact();
  return result;
}

int32_t CElementTable::RemoveAll(bool deleteElements, bool compact) {
  int32_t result = kResultOK;
  while (Count() > 0) {
    C3dElement* element = nullptr;
    {
      CHolder hold(this, true, false);
      if (!hold.IsHeld()) return QuorlError_(Error());
      element = EntryAt(Count() - 1)->element;
      // Dropping the last entry shifts no others, and the loop reads the count afresh each round.
      SetCount(Count() - 1);
    }
    result = OnRemove(element);
    if (deleteElements) delete element;
  }
  if (compact) Compact();
  return result;
}

int32_t CElementTable::ElementAt(uint32_t index, C3dElement*& out) {
  out = nullptr;
  if (index >= Count()) return kResultOutOfRange;
  CHolder hold(this);
  if (!hold.IsHeld()) return QuorlError_(Error());
  out = EntryAt(index)->element;
  return kResultOK;
}

// Answers with the first entry in table order that match accepts. The match runs while the table
// is held, and out stays null on every other path.
template <class Match>
int32_t CElementTable::FindFirst(Match match, C3dElement*& out) {
  out = nullptr;
  if (Count() == 0) return kResultNotFound;
  CHolder hold(this);
  if (!hold.IsHeld()) return QuorlError_(Error());
  for (uint32_t i = 0; i < Count(); ++i) {
    ++iterations_;
    C3dElement* element = EntryAt(i)->element;
    if (match(element)) {
      out = element;
      return kResultOK;
    }
  }
  return kResultNotFound;
}

int32_t CElementTable::CountKind(FourCC family, FourCC kind, uint32_t& count) {
  count = 0;
  if (Count() == 0) return kResultOK;
  CHolder hold(this);
  if (!hold.IsHeld()) return QuorlError_(Error());
  for (uint32_t i = 0; i < Count(); ++i) {
    ++iterations_;
    const C3dElement* element = EntryAt(i)->element;
    if (element->GetFamily() == family && element->GetKind() == kind) ++count;
  }
  return kResultOK;
}

int32_t CElementTable::FindName(uint32_t& cursor, const char* name, C3dElement*& out, bool backward) {
  out = nullptr;
  if (Count() == 0) {
    cursor = 0;
    return kResultNotFound;
  }
  if (cursor >= Count()) return kResultOutOfRange;
  // A null name is turned away only after the cursor checks, and the cursor keeps its value.
  if (!name) return kResultNotFound;
  CHolder hold(this);
  if (!hold.IsHeld()) return QuorlError_(Error());
  // The range check above guarantees one entry to visit, so the end test can sit at the bottom,
  // before i moves; that keeps a backward walk from wrapping below 0. With three entries and
  // cursor 1, backward visits 1 and 0 and leaves the cursor at 0. After a match the cursor rests
  // on it, so a caller must step it before searching on.
  for (uint32_t i = cursor;; i = backward ? i - 1 : i + 1) {
    ++iterations_;
    cursor = i;
    C3dElement* element = EntryAt(i)->element;
    if (std::strcmp(element->Name(), name) == 0) {
      out = element;
      return kResultOK;
    }
    if (backward ? i == 0 : i + 1 == Count()) break;
  }
  return kResultNotFound;
}

int32_t CElementTable::FindNameFrom(const char* name, C3dElement*& out, bool backward) {
  // An empty table starts at 0, since Count() - 1 would wrap; with five entries a backward search
  // starts at 4.
  uint32_t cursor = backward && Count() > 0 ? Count() - 1 : 0;
  return FindName(cursor, name, out, backward);
}

int32_t CElementTable::FindNamed(const char* name, FourCC family, FourCC kind, C3dElement*& out) {
  // strcmp needs a real string, and FindFirst, which would clear out, is not reached on this path.
  if (!name) {
    out = nullptr;
    return kResultNotFound;
  }
  return FindFirst(
      [&](const C3dElement* e) {
        return e->GetFamily() == family && e->GetKind() == kind && std::strcmp(e->Name(), name) == 0;
      },
      out);
}

int32_t CElementTable::FindById(FourCC family, FourCC kind, int32_t id, C3dElement*& out) {
  return FindFirst(
      [&](const C3dElement* e) { return e->GetFamily() == family && e->GetKind() == kind && e->Id() == id; },
      out);
}

int32_t CElementTable::Collect(FourCC family, CObjectTable& destination, bool append, bool except,
                               FourCC exceptFamily, FourCC exceptKind) {
  // Clearing comes before the empty check, so a replaced destination ends up empty when this table
  // is.
  if (!append) destination.Clear();
  if (Count() == 0) return kResultOK;
  CHolder hold(this);
  if (!hold.IsHeld()) return QuorlError_(Error());
  for (uint32_t i = 0; i < Count(); ++i) {
    ++iterations_;
    C3dElement* element = EntryAt(i)->element;
    if (element->GetFamily() != family) continue;
    // The family already matched above, so the exclusion has an effect only when exceptFamily
    // equals family.
    if (except && element->GetFamily() == exceptFamily && element->GetKind() == exceptKind) continue;
    // Families of scene objects hold objects only; anything else is not the destination's kind.
    auto* object = dynamic_cast<C3dObject*>(element);
    if (!object) continue;
    if (!destination.Append(object, 1)) return kResultOutOfMemory;
  }
  return kResultOK;
}

int32_t CElementTable::CollectFamily(FourCC family, CObjectTable& destination, bool append) {
  return Collect(family, destination, append, false, 0, 0);
}

int32_t CElementTable::CollectFamilyExcept(FourCC family, CObjectTable& destination, FourCC exceptFamily,
                                           FourCC exceptKind, bool append) {
  return Collect(family, destination, append, true, exceptFamily, exceptKind);
}

int32_t CElementTable::MoveElementTo(C3dElement* element, CElementTable& destination) {
  if (!element) return kResultNotHandled;
  if (element->OwningTable() == &destination) return kResultOK;
  if (element->OwningTable()) {
    // Remove searches this table only, so an element owned by a third table comes back as not
    // found and is not moved. An element without an owner skips this step.
    const int32_t result = Remove(element, false, false);
    if (result != kResultOK) return result;
  }
  return destination.Add(element, kEntryWord1, 0, 0);
}

int32_t CElementTable::MoveAllTo(CElementTable& destination, bool clearIds) {
  // Moving into itself would append and drop one entry per round, and the loop would never end.
  if (&destination == this) return kResultOK;
  while (Count() > 0) {
    C3dElement* element = nullptr;
    {
      CHolder hold(this);
      if (!hold.IsHeld()) return QuorlError_(Error());
      element = EntryAt(Count() - 1)->element;
    }
    // Detaching comes first because Add refuses an element that still has an owner.
    OnRemove(element);
    if (clearIds) element->SetId(0);
    const int32_t result = destination.Add(element, kEntryWord1, 0, 0);
    if (result != kResultOK) {
      // The element stays listed here, so it must stay ours: never listed by both tables, and
      // never listed by one that it does not name as its owner.
      OnAdd(element);
      return result;
    }
    // The entry is dropped only once the destination has accepted the element. Taking the last
    // entry each time reverses the order: A, B, C arrive as C, B, A.
    SetCount(Count() - 1);
  }
  return kResultOK;
}
