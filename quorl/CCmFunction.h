#pragma once
// A command function: an ordered list of members {data, procedure} run one after another with the
// same entry parameters. A round runs the members in the order they joined and ends at the first
// non-zero answer. Members may join or leave while a round runs: a member that leaves is skipped
// from then on and a member that joins is seen by the rounds that start after it joined.
#include <cstdint>
#include <vector>

// The six words every entry carries; the caller gives them meaning (the heartbeat passes its
// pulse in the third).
struct CCFEntryParms {
  int32_t words[6] = {0, 0, 0, 0, 0, 0};
};

class CCmFunction {
 public:
  using Proc = int32_t (*)(void* data, CCFEntryParms* parms);
  struct Entry {
    void* data = nullptr;
    Proc proc = nullptr;
  };

  explicit CCmFunction(int32_t growth = 16) : growth_(growth > 0 ? growth : 1) {}
  virtual ~CCmFunction() = default;

  // False when the procedure is null or the pair is a member already.
  bool AddMember(const Entry& entry);
  // Removes the member whose data is `data`; false when there is none.
  bool RemoveMember(void* data);
  bool RemoveMember(void* data, Proc proc);
  // The index of the member with that data (searched from `from`), -1 when none.
  int32_t FindMember(const void* data, int32_t from = 0) const;
  int32_t MemberCount() const;
  Entry Member(int32_t index) const;

  // Runs one round: the first non-zero answer, or 0 when every member answered 0.
  int32_t Execute(CCFEntryParms* parms);
  // Rounds running now (a member may start another one).
  int32_t Nesting() const { return nesting_; }

 private:
  struct Slot {
    Entry entry;
    bool gone;
  };
  void Compact();

  std::vector<Slot> slots_;
  int32_t growth_;
  int32_t nesting_ = 0;
};
