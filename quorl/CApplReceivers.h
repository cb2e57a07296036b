#pragma once
// The application's receivers: objects that asked to be given the messages the application itself
// leaves (a key no one else took goes out as message 1 with the key event). A message runs the
// receivers in the order they joined and ends at the first non-zero answer. Receivers may join or
// leave while a message runs: one that leaves is not called again, one that joins is called from
// the next message on.
#include <cstdint>
#include <vector>

class CApplReceivers {
 public:
  using Proc = int32_t (*)(void* receiver, int32_t message, void* data);

  // False when the procedure is null or the receiver is a member already.
  bool Add(void* receiver, Proc proc);
  // False when the receiver is not a member.
  bool Remove(void* receiver);
  int32_t Count() const;
  // The first non-zero answer, or 0 when every receiver answered 0.
  int32_t Send(int32_t message, void* data);

 private:
  struct Member {
    void* receiver;
    Proc proc;
    bool gone;
  };
  std::vector<Member> members_;
  int32_t nesting_ = 0;
};
