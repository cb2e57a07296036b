#pragma once
// Opens a file or address with the desktop's own viewer: "xdg-open" started with an argument
// vector (never through a shell, so nothing in the name is interpreted), its exit awaited.
#include <cstdint>
#include <string>
#include <vector>

// 0 when the viewer took it; -43 when the program cannot be started; -36 when it failed.
int32_t QuorlOpenWithDesktop(const std::string& target);
// The same for any program and arguments (the program is searched on PATH).
int32_t QuorlSpawnAndWait(const std::string& program, const std::vector<std::string>& arguments);
