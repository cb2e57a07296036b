/*
 * Keeps the loaded context types as bits of one word and the live contexts in an owning list.
 * Adopt takes a context over and answers a plain pointer to it, which stays valid until Destroy or
 * DeleteAll frees the context.
 */
#include "ostrum/COstrumEnv.h"

#include <algorithm>
#include <new>

#include "ostrum/COstrum.h"

bool COstrumEnv::IsLoaded(int32_t type) const {
  // The range test comes first because it keeps the shift within the word. With loaded_ at 5
  // (binary 101), types 0 and 2 are loaded and type 1 is not.
  return type >= 0 && type < COstrum::kContextTypeCount && (loaded_ >> type & 1u);
}

void COstrumEnv::SetLoaded(int32_t type, bool on) {
  if (type < 0 || type >= COstrum::kContextTypeCount) return;
  if (on)
    loaded_ |= 1u << type;
  else
    loaded_ &= ~(1u << type);
}

CContextBase* COstrumEnv::Adopt(std::unique_ptr<CContextBase> context) {
  if (!context) return nullptr;
  try {
    contexts_.push_back(std::move(context));
  } catch (const std::bad_alloc&) {
    return nullptr;  // the context is freed with the argument
  }
  return contexts_.back().get();
}

bool COstrumEnv::Destroy(CContextBase* context) {
  auto at =
      std::find_if(contexts_.begin(), contexts_.end(), [&](const auto& c) { return c.get() == context; });
  // Null ends here too, since Adopt lets no null into the list.
  if (at == contexts_.end()) return false;
  contexts_.erase(at);
  return true;
}

int32_t COstrumEnv::DeleteAll(int32_t kind) {
  if (kind != COstrum::kKindContext) return 0;
  const int32_t n = int32_t(contexts_.size());
  contexts_.clear();
  return n;
}

int32_t COstrumEnv::Count(int32_t kind) const {
  return kind == COstrum::kKindContext ? int32_t(contexts_.size()) : 0;
}

int32_t COstrumEnv::CountOfType(int32_t type) const {
  return int32_t(std::count_if(contexts_.begin(), contexts_.end(),
                               [&](const auto& c) { return c->ContextType() == type; }));
}
