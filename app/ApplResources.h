#pragma once
// The application's own resources (application.dat: its text lists, shadow images, cursors),
// open for the whole run once start-up found them.
#include <cstdint>
#include <string>

class CResourceEnv;

CResourceEnv* ApplicationResources();
void SetApplicationResources(CResourceEnv* env);
// Text `index` of the named list, converted to the Windows character set; false when missing.
bool ApplicationText(const char* list, int32_t index, std::string& out);
