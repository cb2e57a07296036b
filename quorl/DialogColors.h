#pragma once
// The colours the framework's own windows (menus, file dialog, message box) share.
#include <cstdint>

// Text on every framework window.
inline constexpr uint32_t kWindowText = 0xFF1E2328u;
// Face and frame of the modal dialogs.
inline constexpr uint32_t kDialogFace = 0xFFF4F5F7u;
inline constexpr uint32_t kDialogEdge = 0xFF6E7882u;
