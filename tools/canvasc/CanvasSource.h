#pragma once
// Reads a canvas source text into canvas resources. Lines hold words separated by blanks;
// "double quoted" words may hold blanks, 'abcd' is a four-character code, #RRGGBB or #AARRGGBB a
// colour, and "#" as a word of its own starts a comment. Blocks (canvas, pictures, picture, menu) end with
// "end". See data/README.md for the words.
#include <string>
#include <vector>

#include "quorl/CCanvasResources.h"

struct SourceError {
  int line = 0;
  std::string message;
};

// Parses `text` (named `file` in messages) into `out`; false with the first error.
bool ParseCanvasSource(const std::string& text, const std::string& file, CCanvasResources& out,
                       SourceError& error);
// Every element name of every canvas in a source, for the binding check.
bool ElementNamesOf(const std::string& text, std::vector<std::string>& names, SourceError& error);
