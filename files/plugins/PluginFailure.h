#pragma once
// A plug-in's failure in the program's words. A plug-in may say only that a read or write failed
// (-36; the shipped writers name a full disk themselves, -34), and may call a file it could not
// open damaged (2); the file system then tells why: the file or its folder missing, no
// permission, the disk full. Success, a cancel and a want of memory stay.
#include <cstdint>
#include <string>

// After a plug-in failed to read `path`: the reason the file cannot be opened (-43, -5000,
// -1302), else the plug-in's result; a kind no plug-in reads (6) is 103.
int32_t PluginReadFailure(int32_t result, const std::string& path);
// After a plug-in failed to write `path`: -43 without its folder, -5000 when the folder or the
// file may not be written, -34 when the disk has no room left, else the plug-in's result.
int32_t PluginWriteFailure(int32_t result, const std::string& path);

// Why a plug-in library was left unloaded (the words of its refusal) as a result code: 112 a
// fault when tried or run, 113 too slow when tried, 114 no plug-in of this version for this
// machine, 115 a writer that answered a failure its folder does not explain, 6 the loader missing
// a part it needs, -39 cut short, -36 the system refused to run the try, -54 changed while it was
// tried, -1302 no plain file, else 2 (damaged).
int32_t PluginRefusalError(const std::string& reason);
