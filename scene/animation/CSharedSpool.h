#pragma once
// A copy-on-write handle of a spooled block: height grids and colour tables are shared among the
// keys, tracks and objects that hold them by a count kept in the block's user word 0, and a holder
// that wants to write first makes the block its own. The last handle to let go deletes the block.
//
// Block user words: 0 the number of sharing handles; 1 travels with the contents; 3 the side of a
// height grid (side x side unsigned 16-bit samples, row after row).
//
// Keys whose value is a shared block are CValueKey<CSharedSpool> (see scene/CAnimKey.h): the
// handle cannot be copied by accident; keys share through ShareFrom.
#include <cstdint>

class CSpoolMem;

class CSharedSpool {
 public:
  enum : int { kCountWord = 0, kContentWord = 1, kGridSizeWord = 3 };

  CSharedSpool() = default;
  CSharedSpool(const CSharedSpool&) = delete;
  CSharedSpool& operator=(const CSharedSpool&) = delete;
  CSharedSpool(CSharedSpool&& other) noexcept;  // takes the other's block over
  CSharedSpool& operator=(CSharedSpool&& other) noexcept;
  ~CSharedSpool() { Release(); }

  CSpoolMem* Block() const { return block_; }
  bool IsEmpty() const { return block_ == nullptr; }
  // The word that travels with the block when a handle takes over another's (0 unless a user
  // sets it).
  uint32_t Companion() const { return companion_; }
  void SetCompanion(uint32_t word) { companion_ = word; }

  // Lets go of the block (deleting it when this was its last handle); the handle is empty after.
  void Release();
  // Shares the given block (null leaves the handle empty). Returns 0.
  int32_t Share(CSpoolMem* block);
  // Shares the other handle's block and takes its companion word; nothing when both already
  // hold the same block.
  void ShareFrom(const CSharedSpool& other);
  // Raise or lower the share count without deleting the block.
  void AddRef();
  void DropRef();
  uint32_t ShareCount() const;

  // Afterwards the handle holds a block of `length` bytes that no other handle shares; its
  // contents are undefined until written. 0, or 9 when no block could be made (handle empty).
  int32_t MakeUnique(uint32_t length);
  // A private copy of the source's bytes and its user words 1 and 3. 9 on failure.
  int32_t CopyFrom(CSpoolMem* source);
  // A private block holding the bytes. 9 on failure.
  int32_t SetBytes(const void* bytes, uint32_t length);
  // Both empty, or both blocks of one length with the same bytes; false when only one is empty or
  // a block cannot be held.
  bool SameContents(const CSharedSpool& other) const;

  int32_t GridSize() const;
  void SetGridSize(int32_t side);

 private:
  CSpoolMem* block_ = nullptr;
  uint32_t companion_ = 0;
};
