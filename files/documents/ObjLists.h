#pragma once
// The object lists of scene documents and object presets, and the tracking links. An object
// list names the objects of one level: the root list ("C3dRootObjList") the objects without a
// parent, a child list ("C3dObjList", keyed by its owner's id) one object's group members and
// linked children. Records are little-endian with a version word (1) and a byte-order word (1),
// and read in either byte order; a record's length must match its count exactly.
//
//   object list:    version, byte order, n, then n items of {family, kind, id, child-list id}
//   tracking links: version, byte order, n, then n links of {family, kind, id} of the tracking
//                   object and {family, kind, id} of its target
#include <cstddef>
#include <cstdint>
#include <vector>

#include "quorl/QuorlTypes.h"

class C3dElement;
class C3dObject;
class CResourceEnv;

struct CObjListItem {
  C3dElement* element = nullptr;
  FourCC family = 0;
  FourCC kind = 0;
  int32_t id = 0;
  int32_t childListId = 0;  // 0 without children, else the owner's own id
};

class C3dObjList {
 public:
  static constexpr uint32_t kHeaderBytes = 12;
  static constexpr uint32_t kItemBytes = 16;

  explicit C3dObjList(int32_t listId = 0) : listId_(listId) {}
  virtual ~C3dObjList() = default;
  // The entry type the list is stored under.
  virtual const char* ClassName() const { return "C3dObjList"; }

  int32_t ListId() const { return listId_; }
  void SetListId(int32_t id) { listId_ = id; }
  std::vector<CObjListItem>& Items() { return items_; }
  const std::vector<CObjListItem>& Items() const { return items_; }
  // 9 when memory runs out.
  int32_t Append(const CObjListItem& item);

  std::vector<uint8_t> Encode() const;
  // Replaces the items (elements empty) by those of the record: 0, or 2 for a version other
  // than 1 or a length other than 12 + 16 n; the list is left as it was on failure.
  int32_t Decode(const uint8_t* bytes, size_t length);

 private:
  int32_t listId_;
  std::vector<CObjListItem> items_;
};

class C3dRootObjList : public C3dObjList {
 public:
  explicit C3dRootObjList(int32_t listId = 1) : C3dObjList(listId) {}
  const char* ClassName() const override { return "C3dRootObjList"; }
};

struct CTrackLink {
  FourCC family = 0;
  FourCC kind = 0;
  int32_t id = 0;
  FourCC targetFamily = 0;
  FourCC targetKind = 0;
  int32_t targetId = 0;
};

class C3dObjTrackList {
 public:
  static constexpr const char* kClassName = "C3dObjTrackList";
  static constexpr int32_t kListId = 1;
  static constexpr uint32_t kHeaderBytes = 12;
  static constexpr uint32_t kLinkBytes = 24;

  std::vector<CTrackLink>& Links() { return links_; }
  const std::vector<CTrackLink>& Links() const { return links_; }
  int32_t Append(const CTrackLink& link);

  std::vector<uint8_t> Encode() const;
  // As the object list: 2 unless version 1 with length exactly 12 + 24 n.
  int32_t Decode(const uint8_t* bytes, size_t length);

 private:
  std::vector<CTrackLink> links_;
};
