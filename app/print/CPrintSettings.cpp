/*
 * Builds the one shared settings object on its first use.
 */
#include "app/print/CPrintSettings.h"

CPrintSettings& PrintSettings() {
  static CPrintSettings settings;
  return settings;
}
