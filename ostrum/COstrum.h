#pragma once
// Starting and ending the kernel, and its context types. The program starts it once (mode 1)
// after its object classes exist and ends it at shut-down; drawing contexts can only be made
// while it runs.
//
// Context types, all drawn off screen by OSMesa: 0 plain; 1 with smoothed lines; 2 leaves the
// handle and marker squares to the window, which paints them after the frame (it takes 16-bit
// point lists and keeps a mode value of its own). Types 3 to 6 are offered by the display but not
// available here.
#include <cstddef>
#include <cstdint>

#include "ostrum/COptRect.h"

class CContextBase;
class COstrumEnv;

class COstrum {
 public:
  static constexpr int32_t kModeDefault = 1;
  static constexpr int32_t kUnknownMode = 1;  // Initialize's answer for a mode it does not know

  static constexpr int32_t kContextPlain = 0;
  static constexpr int32_t kContextSmoothLines = 1;
  static constexpr int32_t kContextWindowMarks = 2;
  static constexpr int32_t kContextTypeCount = 7;  // the types a display can offer, 0 to 6
  static constexpr int32_t kNoContext = 0xFFFF;
  static constexpr int32_t kNotAvailable = 6;
  static constexpr int32_t kFailed = 9;
  static constexpr int32_t kKindContext = 5;  // the env's kind of its contexts (DeleteAll)
  // What CreateDefaultContext takes: the window's own surface and 32 bits of depth.
  static constexpr int32_t kDefaultSurface = 0;
  static constexpr int32_t kDefaultDepth = 32;

  // 0 when the kernel runs afterwards; kUnknownMode for any mode but kModeDefault. Starting a
  // running kernel again is harmless.
  static int32_t Initialize(int32_t mode);
  static void Terminate();
  static bool IsInitialized();

  static bool IsContextAvailable(int32_t type);
  // Marks an available type's support loaded: 0, or kNotAvailable.
  static int32_t LoadDLL(int32_t type);
  static bool IsContextLoaded(int32_t type);
  // 0, kNotAvailable for a type that is not available, kFailed while a context of it lives.
  static int32_t UnloadDLL(int32_t type);
  // The type's display name into buffer (cut to size, always ended by 0): 0, or kNotAvailable
  // (with the buffer emptied) for a type that is not available.
  static int32_t GetContextName(int32_t type, char* buffer, size_t size);

  // A context of a loaded type drawing a picture of the window's size (at least 1 x 1; the
  // camera's frustum resizes it), owned by the env until DestroyDefaultContext. Null when the
  // kernel does not run, the type is not loaded, surface is not 0, depth not 32, or OpenGL
  // cannot be had.
  static CContextBase* CreateDefaultContext(int32_t type, const COptRect& window, int32_t surface,
                                            int32_t depth);
  static void DestroyDefaultContext(CContextBase* context);

  static COstrumEnv& ostrumenv();
};
