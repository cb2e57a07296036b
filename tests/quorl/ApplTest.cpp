/*
 * Checks the application object's global pointer, its input queries and its lookup of relative
 * paths. Each test builds its own CAppl on the stack, and that object fills one global slot for as
 * long as it lives, so the slot is empty again when the test ends.
 */
#include <gtest/gtest.h>

#include "quorl/CAppl.h"
#include "quorl/CFileSp.h"
#include "quorl/CSpoolSys.h"
#include "quorl/QuorlTypes.h"

namespace {

TEST(Appl, OneApplicationObjectWithItsSpoolSystem) {
  EXPECT_EQ(CAppl::Appl(), nullptr);
  {
    CAppl appl;
    EXPECT_EQ(CAppl::Appl(), &appl);
    ASSERT_NE(appl.SpoolSystem(), nullptr);
    EXPECT_TRUE(appl.IsValid());
  }
  EXPECT_EQ(CAppl::Appl(), nullptr);
}

TEST(Appl, InputStateComesFromTestsOrTheBackend) {
  CAppl appl;
  CInputState s;
  s.shift = true;
  s.option = true;
  s.pointer = {12, -4};
  appl.SetInputState(s);
  EXPECT_TRUE(appl.ShiftDown());
  EXPECT_TRUE(appl.OptionDown());
  EXPECT_FALSE(appl.ButtonDown());
  EXPECT_FALSE(appl.ControlDown());
  EXPECT_FALSE(appl.CommandDown());
  EXPECT_EQ(appl.PointerLoc().y, -4);

  struct Backend : CApplBackend {
    CInputState InputState() override {
      CInputState b;
      b.button = true;
      b.command = true;
      return b;
    }
  } backend;
  // The backend now answers in place of the stored state: shift was set above, yet the backend's
  // CInputState leaves shift false, so ShiftDown turns false.
  appl.SetBackend(&backend);
  EXPECT_TRUE(appl.ButtonDown());
  EXPECT_TRUE(appl.CommandDown());
  EXPECT_FALSE(appl.ShiftDown());
}

TEST(Appl, ResolvesPathsInsideTheProgramFolderOnly) {
  CAppl appl;
  appl.SetApplFolder("/opt/tv/");
  // Whole path parts are judged, not dots alone: data/..hidden is a plain name and passes, while
  // data/.. fails although it would only lead back to /opt/tv. A null path marks a case with no
  // result to compare.
  struct Case {
    const char* relative;
    int32_t result;
    const char* path;
  } cases[] = {
      {"data/splashscreen.dat", kResultOK, "/opt/tv/data/splashscreen.dat"},
      {"default.tn3", kResultOK, "/opt/tv/default.tn3"},
      {"data/..hidden", kResultOK, "/opt/tv/data/..hidden"},
      {"../etc/passwd", kResultBadName, nullptr},
      {"data/../../x", kResultBadName, nullptr},
      {"data/..", kResultBadName, nullptr},
      {"/etc/passwd", kResultBadName, nullptr},
      {"", kResultBadName, nullptr},
  };
  for (const Case& c : cases) {
    CFileSp spec;
    EXPECT_EQ(appl.ResolveApplRelative(c.relative, spec), c.result) << c.relative;
    if (c.path) {
      EXPECT_STREQ(spec.Path(), c.path);
    }
  }
  CFileSp spec;
  EXPECT_EQ(appl.ResolveApplRelative(nullptr, spec), kResultBadName);
}

}  // namespace
