/*
 * Converts object lists and tracking links to and from flat records of 32-bit words, a head
 * followed by items of fixed size. The words carry no tags, so each encoder and its decoder must
 * keep the same field order. Decoding checks the head, fills a new vector and swaps it in as the
 * last step. Element pointers are not stored, so decoded items have none.
 */
#include "files/documents/ObjLists.h"

#include <new>

#include "quorl/ByteOrder.h"
#include "quorl/QuorlResults.h"

namespace {

constexpr uint32_t kVersion = 1;

// A push_back that cannot get memory leaves the vector as it was, so the list is still usable
// after the failure.
template <class T>
int32_t AppendTo(std::vector<T>& to, const T& value) {
  try {
    to.push_back(value);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  return kResultOK;
}

// Checks the head of a record of `itemBytes` per item and gives its count and byte order. The
// byte-order word is only compared: any value but 1 means the other order.
int32_t ReadHead(const uint8_t* bytes, size_t length, uint32_t itemBytes, uint32_t& count, Endian& order) {
  if (!bytes || length < 12) return kResultBadFormat;
  CByteReader head(bytes, length, Endian::Little);
  uint32_t version = head.U32();
  const uint32_t byteOrder = head.U32();
  count = head.U32();
  order = Endian::Little;
  // A 1 stored in the other order reads here as 0x01000000. Version and count were read the same
  // way and are flipped too: a count of 2 arrives as 0x02000000 and becomes 2 again.
  if (byteOrder != 1) {
    order = Endian::Big;
    version = ByteFlip_(version);
    count = ByteFlip_(count);
  }
  if (version != kVersion) return kResultBadFormat;
  // The sum needs 64 bits: 0x10000000 items of 16 bytes would wrap to 0 in 32 bits and let a bare
  // 12-byte head pass. The match also bounds the count by the real length before memory is
  // reserved for it.
  if (uint64_t(length) != 12 + uint64_t(itemBytes) * count) return kResultBadFormat;
  return kResultOK;
}

}  // namespace

int32_t C3dObjList::Append(const CObjListItem& item) { return AppendTo(items_, item); }

std::vector<uint8_t> C3dObjList::Encode() const {
  // Sized to exactly what is written below, as the decoder demands: two items give 12 + 32 = 44
  // bytes.
  std::vector<uint8_t> bytes(kHeaderBytes + kItemBytes * items_.size());
  CByteWriter w(bytes.data(), bytes.size(), Endian::Little);
  w.U32(kVersion);
  w.U32(1);
  w.U32(uint32_t(items_.size()));
  for (const CObjListItem& item : items_) {
    w.U32(item.family);
    w.U32(item.kind);
    w.I32(item.id);
    w.I32(item.childListId);
  }
  return bytes;
}

int32_t C3dObjList::Decode(const uint8_t* bytes, size_t length) {
  uint32_t count = 0;
  Endian order = Endian::Little;
  const int32_t head = ReadHead(bytes, length, kItemBytes, count, order);
  if (head != kResultOK) return head;
  std::vector<CObjListItem> items;
  try {
    // All the memory is taken here, so the push_back calls in the loop do not allocate and need no
    // guard.
    items.reserve(count);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  CByteReader r(bytes + kHeaderBytes, length - kHeaderBytes, order);
  for (uint32_t i = 0; i < count; ++i) {
    CObjListItem item;
    item.family = r.U32();
    item.kind = r.U32();
    item.id = r.I32();
    item.childListId = r.I32();
    items.push_back(item);
  }
  // The old items leave with the local vector. A record with a count of 0 is valid and empties the
  // list.
  items_.swap(items);
  return kResultOK;
}

int32_t C3dObjTrackList::Append(const CTrackLink& link) { return AppendTo(links_, link); }

std::vector<uint8_t> C3dObjTrackList::Encode() const {
  // Three links give 12 + 72 = 84 bytes.
  std::vector<uint8_t> bytes(kHeaderBytes + kLinkBytes * links_.size());
  CByteWriter w(bytes.data(), bytes.size(), Endian::Little);
  w.U32(kVersion);
  w.U32(1);
  w.U32(uint32_t(links_.size()));
  for (const CTrackLink& link : links_) {
    w.U32(link.family);
    w.U32(link.kind);
    w.I32(link.id);
    w.U32(link.targetFamily);
    w.U32(link.targetKind);
    w.I32(link.targetId);
  }
  return bytes;
}

int32_t C3dObjTrackList::Decode(const uint8_t* bytes, size_t length) {
  uint32_t count = 0;
  Endian order = Endian::Little;
  const int32_t head = ReadHead(bytes, length, kLinkBytes, count, order);
  if (head != kResultOK) return head;
  std::vector<CTrackLink> links;
  try {
    links.reserve(count);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  // Starts past the head and uses the order found there; the length check has already ensured 24
  // bytes for each link.
  CByteReader r(bytes + kHeaderBytes, length - kHeaderBytes, order);
  for (uint32_t i = 0; i < count; ++i) {
    CTrackLink link;
    link.family = r.U32();
    link.kind = r.U32();
    link.id = r.I32();
    link.targetFamily = r.U32();
    link.targetKind = r.U32();
    link.targetId = r.I32();
    links.push_back(link);
  }
  links_.swap(links);
  return kResultOK;
}
