#pragma once
// Result codes shared by the framework and the system. Code names them by these constants;
// comments and test names may still quote the numbers, which stored files and callers rely on.
#include <cstdint>

inline constexpr int32_t kResultOk = 0;
inline constexpr int32_t kResultFailed = 1;         // the operation did not happen (no detail)
inline constexpr int32_t kResultMalformed = 2;      // damaged or malformed stored data
inline constexpr int32_t kResultNotFound = 6;       // no such entry, list, name or item
inline constexpr int32_t kResultExists = 7;         // the entry or id already exists
inline constexpr int32_t kResultNoMemory = 9;       // out of memory
inline constexpr int32_t kResultOutOfRange = 16;    // an index or parameter outside its table
inline constexpr int32_t kResultCycle = 23;         // a link would close a loop
inline constexpr int32_t kResultCancelled = 24;     // cancelled or interrupted by the user
inline constexpr int32_t kResultHandled = 26;       // handled: stop passing the message on
inline constexpr int32_t kResultNotOurs = 100;      // a file that is not one of ours
inline constexpr int32_t kResultIoError = -36;      // a read or write came up short
inline constexpr int32_t kResultBadName = -37;      // a file name that may not be used
inline constexpr int32_t kResultFileMissing = -43;  // no such file
inline constexpr int32_t kResultFileExists = -48;   // the file exists already
inline constexpr int32_t kResultFileInUse = -54;    // the file is open elsewhere
