#pragma once
// The printing system's commands, run directly (never through a shell): the list of printers
// from `lpstat -e` and a finished PDF handed to `lp`.
#include <cstdint>
#include <string>
#include <vector>

// The printers `lpstat -e` names, in its order; names with blanks, control characters or a
// leading '-' are left out. An empty list when the command is missing, fails or takes longer
// than `timeoutMs`.
std::vector<std::string> ListPrinters(int32_t timeoutMs = 5000);
// The title a print request carries: the name (the document's title, in the interface's
// character set) without control characters and in UTF-8, "Picture" when nothing is left.
std::string PrintTitle(const std::string& name);
// Runs `lp -d printer -n copies -t title path` and waits for it: 0, or 9 when lp cannot be
// started or does not end with status 0. The path must be absolute.
int32_t SendToPrinter(const std::string& path, const std::string& printer, int32_t copies,
                      const std::string& title);
