#pragma once
// Ends the process after a failure nothing can recover from: the text goes to the standard error
// stream and the process exits with status 1.
[[noreturn]] void Fatality_(const char* text);
