/*
 * Runs real programs and checks argument passing, reaping and result codes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/wait.h>

#include "quorl/QuorlOpener.h"

namespace {

TEST(Opener, ArgumentsReachTheProgramUninterpretedAndTheChildIsReaped) {
  const std::string out = std::filesystem::temp_directory_path().string() + "/tarnvale-opener-test";
  std::filesystem::remove(out);
  // A name that a shell would split and expand is passed as one argument.
  const std::string tricky = "a b; touch " + out + ".shell $(echo x)";
  // After the script, "sh" becomes $0 and the tricky text $1, which the script prints in quotes so
  // that its own shell does not split it either.
  EXPECT_EQ(QuorlSpawnAndWait("sh", {"-c", "printf '%s' \"$1\" > " + out, "sh", tricky}), 0);
  std::ifstream in(out);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, tricky);
  EXPECT_FALSE(std::filesystem::exists(out + ".shell"));
  int status = 0;
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << "no child left to reap";
  std::filesystem::remove(out);

  struct Case {
    const char* program;
    std::vector<std::string> args;
    int32_t result;
  };
  // A program that runs but exits with failure gives -36; one that cannot be found, or an empty
  // name, gives -43.
  const Case cases[] = {
      {"true", {}, 0}, {"false", {}, -36}, {"no-such-program-here", {}, -43}, {"", {}, -43}};
  for (const Case& c : cases) EXPECT_EQ(QuorlSpawnAndWait(c.program, c.args), c.result) << c.program;
  EXPECT_EQ(QuorlOpenWithDesktop(""), -43);
}

}  // namespace
