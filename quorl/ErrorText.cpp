#include "quorl/ErrorText.h"

#include "quorl/QuorlResults.h"

std::string ErrorText(int32_t error) {
  // A full disk is the user's to mend (room to make, another disk): it says so in words.
  if (error == kResultDiskFull)
    return "The disk is full: there is no room left to write the file (error " + std::to_string(error) + ").";
  return "The operation could not be completed (error " + std::to_string(error) + ").";
}
