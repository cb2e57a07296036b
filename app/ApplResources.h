#pragma once
// The application's own resources (application.dat: its text lists, shadow images, cursors),
// open for the whole run once start-up found them.
#include <cstdint>
#include <string>

class CResourceEnv;

CResourceEnv* ApplicationResources();
void SetApplicationResources(CResourceEnv* env);
// Changes whenever the resources are set, so that what was read from them can be read again.
uint32_t ApplicationResourcesGeneration();
// Text `index` of the named list, converted to the Windows character set; false when missing.
bool ApplicationText(const char* list, int32_t index, std::string& out);
