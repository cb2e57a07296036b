#pragma once
// A plug-in file tried in a child process before the program loads it: a damaged library that
// would take the program down in the system's loader, in its first calls or in the writes the
// program asks of it takes down only the child. The child is the program itself, started by an
// argument vector (never a shell) with the library's open descriptor, so that the file tried is the
// file the program then loads.
#include <string>

// `<program> --check-plugin <path> <scratch folder>`, the library open as descriptor 3: the
// program tries the library instead of starting.
inline constexpr const char* kCheckPluginArgument = "--check-plugin";
inline constexpr int kCheckedDescriptor = 3;
// How long a try may take before the child is ended and the library refused.
inline constexpr int kCheckDeadlineMs = 20000;

// In the child: tries the library open at kCheckedDescriptor, its kind from `path`'s extension:
// the shape check, the loader, its version word and entry, then its start and its formats; a
// picture or movie writer then writes, for each format, what the program would (a movie's
// compression text, and one small picture or frame begun, written and ended) into a file in the
// scratch folder ("" leaves that out); then its end and its unloading, as the program unloads it.
// Only a fault refuses it, not an answer. Why it was refused goes to standard output. The
// process's exit status: 0 when it passed.
int RunPluginCheck(const std::string& path, const std::string& scratch);

// In the program: runs `program` with the check argument and the library open at `fd` and a
// scratch folder of its own (removed afterwards), and waits for its end (ending it after the
// deadline). "" when the try passed, else why not, in words.
std::string TryPluginInChild(const std::string& program, int fd, const std::string& path);
