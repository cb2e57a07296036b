// The child plug-in files are tried in and movie writers write in, for tests of the plug-in host:
// what the program does when started with the check or the writer argument, and nothing else.
#include <unistd.h>

#include <cstring>

#include "files/plugins/PluginChildCheck.h"
#include "files/plugins/PluginWriterChild.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], kHostWriterArgument) == 0) _exit(RunPluginWriter(argv[2]));
  if ((argc != 3 && argc != 4) || std::strcmp(argv[1], kCheckPluginArgument) != 0) return 2;
  _exit(RunPluginCheck(argv[2], argc == 4 ? argv[3] : ""));
}
