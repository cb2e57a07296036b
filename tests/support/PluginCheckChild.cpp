// The child a plug-in file is tried in, for tests of the plug-in host: what the program does when
// started with the check argument, and nothing else.
#include <unistd.h>

#include <cstring>

#include "files/plugins/PluginChildCheck.h"

int main(int argc, char** argv) {
  if ((argc != 3 && argc != 4) || std::strcmp(argv[1], kCheckPluginArgument) != 0) return 2;
  _exit(RunPluginCheck(argv[2], argc == 4 ? argv[3] : ""));
}
