/*
 * Hands the code back unchanged, zero and negative values included.
 */
#include "quorl/QuorlError.h"

int32_t QuorlError_(int32_t frameworkError) { return frameworkError; }
