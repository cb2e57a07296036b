#pragma once
// Whether what a number field holds is a number at all. The fields read their text as numbers
// from its start, so text that begins as none ("-e.3" of a path typed ahead, a sign or a point
// alone, nothing) would read as 0: the dialogs take it only when this says it is one.
#include <string>

// True when the text begins with a number as the fields read it ("12", "-0.5", "1e3", "1,5" read
// as 1); false for nothing, "-", "-.", "-e.3", "abc" and "nan".
bool ReadsAsNumber(const std::string& text);
