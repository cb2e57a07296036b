#pragma once
// The root of everything a scene document stores: objects, lights, cameras, materials, textures
// and the sky. It gives every element a validity flag, an entry id, a name, the table that holds
// it and a use count, and the protocol by which it is written to, read from and removed from a
// document: one resource entry keyed by class name and id, whose data begins with the 264-byte
// element record; derived classes append their own record parts after it.
#include <cstddef>
#include <cstdint>

#include "quorl/CMemPool.h"
#include "quorl/QuorlTypes.h"

class C3dElement;
class CDocumentModel;
class CResourceEnv;
class CSpoolMem;
class CSpoolSys;
class CSubscriber;
struct CResRef;

// What holds elements: the document's element table (and the private tables of the clipboard,
// undo and presets) implement it, so that deleting an element can go through its table.
class CElementOwner {
 public:
  // Removes the element from the table and, when asked, deletes it; a result code.
  virtual int32_t RemoveElement(C3dElement* element, bool deleteIt) = 0;
  // The document whose table this is; null for the private tables.
  virtual CDocumentModel* Document() const { return nullptr; }

 protected:
  ~CElementOwner() = default;
};

class C3dElement : public CBaseObject {
 public:
  static constexpr size_t kNameSize = 256;      // 255 characters and the terminator
  static constexpr uint32_t kRecordSize = 264;  // byte-order word, version, name

  C3dElement();
  ~C3dElement() override;
  C3dElement(const C3dElement&) = delete;
  C3dElement& operator=(const C3dElement&) = delete;

  virtual bool IsValid() const;
  virtual FourCC GetFamily() const = 0;
  virtual FourCC GetKind() const = 0;
  virtual bool IsFamily(FourCC code) const;
  // Copies what this level owns (the name) into the destination; derived classes add theirs.
  virtual int32_t CopyTo(C3dElement* destination) const;
  // The entry type of the element's document entry (at most 15 characters).
  virtual const char* GetClassName() const = 0;
  virtual void SetDefaults();
  virtual void DiscardReadState();
  // Size in bytes of the element's whole stored record.
  virtual uint32_t GetRecordSize() const;
  // The element record at the offset of the held buffer; the offset moves past it. Derived
  // classes read and write their own parts after calling these.
  virtual int32_t ReadRecord(CSpoolMem* buffer, uint32_t& offset);
  virtual int32_t WriteRecord(CSpoolMem* buffer, uint32_t& offset);
  // Loads the entry (class name, id) of the spool system (a resource file) into the buffer and
  // reads the element's record from it; the element takes the entry's id.
  virtual int32_t ReadElement(CSpoolSys* system, CSubscriber* buffer, int32_t id);
  // Adds (or overwrites) the element's entry and stores its whole record there. A failed write
  // leaves the file as it was: an entry this write added is removed again, and an entry that was
  // there before keeps its bytes.
  virtual int32_t WriteElement(CResourceEnv* environment, CSubscriber* buffer);
  // Removes the entry (class name, id) from the resource file the buffer belongs to.
  virtual int32_t DeleteFromFile(CSubscriber* buffer, int32_t id);

  int32_t Id() const { return id_; }
  // Gives the element another id (0 for none), keeping the process-wide id register exact.
  void SetId(int32_t id);
  const char* Name() const { return name_; }
  // Clears the name and copies the text (at most 255 characters); the stored length + 1, or 0
  // for a null text.
  int32_t SetName(const char* text);
  CElementOwner* OwningTable() const { return table_; }
  // The document that holds the element (its table's); null outside any document (previews, the
  // clipboard, undo). An element asks its roles and its views' state of this document alone, so
  // that one document's elements never act on another's.
  virtual CDocumentModel* Document() const { return table_ ? table_->Document() : nullptr; }
  int32_t UseCount() const { return useCount_; }
  // Holders other than tables (e.g. the objects that share a material) count themselves here.
  int32_t AddUse() { return ++useCount_; }
  int32_t DropUse() { return --useCount_; }

  // Called by the table that takes the element: one more use, an id when it has none, and the
  // table becomes its owner.
  int32_t AttachToTable(CElementOwner* table);
  // Called by the table that lets the element go.
  int32_t DetachFromTable();

  // Whether the record last read came from a writer of the other byte order; its byte-order
  // word governs every record part after it.
  bool RecordIsSwapped() const { return recordSwapped_; }

 protected:
  // The entry key of this element's class with the given id and name (null: empty).
  void BuildEntryKey(CResRef& key, int32_t id, const char* name) const;

 private:
  int32_t valid_ = 0;
  int32_t id_ = 0;
  char name_[kNameSize] = {};
  CElementOwner* table_ = nullptr;
  int32_t useCount_ = 0;
  bool recordSwapped_ = false;
};

// Disposes of an element: through its table when it has one (which removes and deletes it),
// otherwise directly. A null element gives 0.
int32_t DeleteElement(C3dElement* element);

// A new element of class T with its defaults set; null when memory runs out or the element did not
// come up valid (a half-made element is freed, never handed out).
template <class T>
T* NewElementWithDefaults() {
  T* element = new T();
  if (!element) return nullptr;
  if (!element->IsValid()) {
    delete element;
    return nullptr;
  }
  element->SetDefaults();
  return element;
}
