#include "quorl/CFailedFile.h"

#include "quorl/CRunLoop.h"
#include "quorl/QuorlResults.h"

int32_t NoteFailedFile(int32_t error, const std::string& path, EFileUse use) {
  if (error == kResultOK || error == kResultCancelled || error == kResultHandled || path.empty())
    return error;
  if (CRunLoop* loop = CRunLoop::Loop()) loop->NoteFailedFile({error, path, use});
  return error;
}
