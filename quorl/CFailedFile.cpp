/*
 * Passes a file failure on to the running loop, the three-argument form wrapping its arguments for
 * the other.
 */
#include "quorl/CFailedFile.h"

#include "quorl/CRunLoop.h"
#include "quorl/QuorlResults.h"

int32_t NoteFailedFile(int32_t error, const std::string& path, EFileUse use) {
  return NoteFailedFile(CFailedFile{error, path, use, {}});
}

int32_t NoteFailedFile(CFailedFile failed) {
  // Copied out first: `failed` may be moved from before the return.
  const int32_t error = failed.error;
  if (error == kResultOK || error == kResultCancelled || error == kResultHandled || failed.path.empty())
    return error;
  if (CRunLoop* loop = CRunLoop::Loop()) loop->NoteFailedFile(std::move(failed));
  return error;
}
