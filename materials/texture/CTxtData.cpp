/*
 * Compares two texture records bit for bit, so 0.0f and -0.0f differ.
 */
#include "materials/texture/CTxtData.h"

#include <cstring>

bool TxtDataEqual(const CTxtData& a, const CTxtData& b) { return std::memcmp(&a, &b, sizeof(CTxtData)) == 0; }
