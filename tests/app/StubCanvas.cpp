/*
 * Gives the stubs' shared journal pointer its single definition.
 */
#include "StubCanvas.h"

// While null, messages go only into each stub's `received`.
std::vector<std::string>* StubCanvas::journal = nullptr;
