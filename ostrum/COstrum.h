#pragma once
// Starting and ending the kernel. The program starts it once (mode 1) after its object classes
// exist and ends it at shut-down; drawing contexts can only be made while it runs.
#include <cstdint>

class COstrum {
 public:
  static constexpr int32_t kModeDefault = 1;
  static constexpr int32_t kUnknownMode = 1;  // Initialize's answer for a mode it does not know

  // 0 when the kernel runs afterwards; kUnknownMode for any mode but kModeDefault. Starting a
  // running kernel again is harmless.
  static int32_t Initialize(int32_t mode);
  static void Terminate();
  static bool IsInitialized();
};
