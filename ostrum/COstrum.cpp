/*
 * Switches the kernel on and off and makes its drawing contexts. A context needs a running kernel
 * and a type marked by LoadDLL; CreateDefaultContext then builds it and hands it to the env, which
 * owns it. The running flag lives here, while loaded types and live contexts live in the env.
 */
#include "ostrum/COstrum.h"

#include <algorithm>
#include <cstring>

#include "ostrum/COSMesaContext.h"
#include "ostrum/COstrumEnv.h"

namespace {

bool& Running() {
  static bool running = false;
  return running;
}

// The names the display palette's real-time menu shows, in the user guide's words.
constexpr const char* kContextNames[] = {"Shaded", "Shaded, smooth lines", "Shaded, handles on top"};
// Counted from the name table, so a type is available exactly when it has a name: 0 to 2 here.
constexpr int32_t kAvailableTypes = int32_t(std::size(kContextNames));

}  // namespace

int32_t COstrum::Initialize(int32_t mode) {
  if (mode != kModeDefault) return kUnknownMode;
  Running() = true;
  return 0;
}

// Only the flag changes; contexts and loaded marks stay in the env.
void COstrum::Terminate() { Running() = false; }

bool COstrum::IsInitialized() { return Running(); }

bool COstrum::IsContextAvailable(int32_t type) { return type >= 0 && type < kAvailableTypes; }

int32_t COstrum::LoadDLL(int32_t type) {
  if (!IsContextAvailable(type)) return kNotAvailable;
  ostrumenv().SetLoaded(type, true);
  return 0;
}

bool COstrum::IsContextLoaded(int32_t type) { return IsContextAvailable(type) && ostrumenv().IsLoaded(type); }

int32_t COstrum::UnloadDLL(int32_t type) {
  if (!IsContextAvailable(type)) return kNotAvailable;
  // A type stays loaded while the env still owns a context of it.
  if (ostrumenv().CountOfType(type) > 0) return kFailed;
  ostrumenv().SetLoaded(type, false);
  return 0;
}

int32_t COstrum::GetContextName(int32_t type, char* buffer, size_t size) {
  // Without a buffer the call only answers whether the type is available.
  if (!buffer || size == 0) return IsContextAvailable(type) ? 0 : kNotAvailable;
  buffer[0] = 0;
  if (!IsContextAvailable(type)) return kNotAvailable;
  const char* name = kContextNames[type];
  // One byte is kept for the closing 0: with size 4, "Shaded" is cut to 3 characters and reads
  // "Sha".
  const size_t n = std::min(std::strlen(name), size - 1);
  std::memcpy(buffer, name, n);
  buffer[n] = 0;
  return 0;
}

CContextBase* COstrum::CreateDefaultContext(int32_t type, const COptRect& window, int32_t surface,
                                            int32_t depth) {
  if (!IsInitialized() || !IsContextLoaded(type) || surface != kDefaultSurface || depth != kDefaultDepth)
    return nullptr;
  // An empty or inverted window, whose width is 0 or negative, still gives a picture one pixel
  // wide.
  const int width = std::clamp<int>(window.Width(), 1, COSMesaContext::kMaxSide);
  const int height = std::clamp<int>(window.Height(), 1, COSMesaContext::kMaxSide);
  std::unique_ptr<COSMesaContext> made = COSMesaContext::Create(width, height, type);
  if (!made) return nullptr;
  return ostrumenv().Adopt(std::move(made));
}

void COstrum::DestroyDefaultContext(CContextBase* context) { ostrumenv().Destroy(context); }

COstrumEnv& COstrum::ostrumenv() {
  // Built on the first call, and the same object for every later one.
  static COstrumEnv env;
  return env;
}
