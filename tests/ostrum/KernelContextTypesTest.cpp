/*
 * Checks which context types the kernel offers, how their support is loaded and unloaded, and who
 * owns the contexts made from them. COstrum is used through static calls, so its state outlives a
 * single test and the fixture resets it around each one. A context can be created only while the
 * kernel is initialized and its type is loaded, and a living context in turn blocks the unloading
 * of its type.
 */
#include <gtest/gtest.h>

#include <string>

#include "ostrum/CContextBase.h"
#include "ostrum/COstrum.h"
#include "ostrum/COstrumEnv.h"

namespace {

class KernelContextTypes : public ::testing::Test {
 protected:
  // Contexts go first, because UnloadDLL fails for a type that still has one. The unload results
  // are ignored, since unavailable types in the range answer kNotAvailable.
  void SetUp() override {
    ASSERT_EQ(COstrum::Initialize(COstrum::kModeDefault), 0);
    COstrum::ostrumenv().DeleteAll(COstrum::kKindContext);
    for (int32_t t = 0; t < COstrum::kContextTypeCount; ++t) COstrum::UnloadDLL(t);
  }
  void TearDown() override { COstrum::ostrumenv().DeleteAll(COstrum::kKindContext); }
};

TEST_F(KernelContextTypes, OnlyTheThreeShadedTypesAreAvailableAndLoad) {
  struct {
    int32_t type;
    bool available;
    const char* name;
  } cases[] = {{-1, false, ""},
               // The display palette's real-time menu shows these names as they stand.
               {0, true, "Shaded"},
               {1, true, "Shaded, smooth lines"},
               {2, true, "Shaded, handles on top"},
               {3, false, ""},
               {6, false, ""},
               {7, false, ""},
               {0xFFFF, false, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(COstrum::IsContextAvailable(c.type), c.available) << c.type;
    EXPECT_FALSE(COstrum::IsContextLoaded(c.type)) << c.type;
    EXPECT_EQ(COstrum::LoadDLL(c.type), c.available ? 0 : COstrum::kNotAvailable) << c.type;
    EXPECT_EQ(COstrum::IsContextLoaded(c.type), c.available) << c.type;
    // Filled beforehand so that a refused type must be seen to clear the name, not merely leave it
    // untouched.
    char name[64] = "junk";
    EXPECT_EQ(COstrum::GetContextName(c.type, name, sizeof name), c.available ? 0 : COstrum::kNotAvailable);
    EXPECT_EQ(std::string(name), c.name) << c.type;
    EXPECT_EQ(COstrum::UnloadDLL(c.type), c.available ? 0 : COstrum::kNotAvailable) << c.type;
    EXPECT_FALSE(COstrum::IsContextLoaded(c.type)) << c.type;
  }
  // Room for three characters and the terminator: "Shaded, smooth lines" is cut to "Sha", and the
  // call still returns 0.
  char shortName[4];
  ASSERT_EQ(COstrum::GetContextName(1, shortName, sizeof shortName), 0);
  EXPECT_EQ(std::string(shortName), "Sha");
}

TEST_F(KernelContextTypes, DefaultContextsNeedALoadedTypeAndTheEnvOwnsThem) {
  const COptRect window{0, 0, 40, 30};
  EXPECT_EQ(COstrum::CreateDefaultContext(0, window, 0, 32), nullptr);  // not loaded
  ASSERT_EQ(COstrum::LoadDLL(0), 0);
  ASSERT_EQ(COstrum::LoadDLL(2), 0);
  EXPECT_EQ(COstrum::CreateDefaultContext(0, window, 1, 32), nullptr);
  EXPECT_EQ(COstrum::CreateDefaultContext(0, window, 0, 24), nullptr);
  // Both types stay loaded through Terminate and Initialize, so the creations below succeed
  // without another LoadDLL.
  COstrum::Terminate();
  EXPECT_EQ(COstrum::CreateDefaultContext(0, window, 0, 32), nullptr);
  ASSERT_EQ(COstrum::Initialize(COstrum::kModeDefault), 0);

  CContextBase* plain = COstrum::CreateDefaultContext(0, window, 0, 32);
  CContextBase* marks = COstrum::CreateDefaultContext(2, COptRect{}, 0, 32);  // an empty window: 1 x 1
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(marks, nullptr);
  EXPECT_EQ(plain->ContextType(), 0);
  EXPECT_EQ(marks->ContextType(), 2);
  EXPECT_EQ(plain->Width(), 40);
  EXPECT_EQ(plain->Height(), 30);
  EXPECT_EQ(marks->Width(), 1);
  EXPECT_EQ(COstrum::ostrumenv().Count(COstrum::kKindContext), 2);

  // A type's support stays while one of its contexts lives.
  EXPECT_EQ(COstrum::UnloadDLL(2), COstrum::kFailed);
  COstrum::DestroyDefaultContext(marks);
  EXPECT_EQ(COstrum::ostrumenv().CountOfType(2), 0);
  EXPECT_EQ(COstrum::UnloadDLL(2), 0);
  COstrum::DestroyDefaultContext(marks);  // no longer the env's: nothing happens
  // DeleteAll returns how many it removed: kind 4 matches nothing here, then the context kind
  // removes the one left, plain.
  EXPECT_EQ(COstrum::ostrumenv().DeleteAll(4), 0);
  EXPECT_EQ(COstrum::ostrumenv().DeleteAll(COstrum::kKindContext), 1);
  EXPECT_EQ(COstrum::ostrumenv().Count(COstrum::kKindContext), 0);
}

}  // namespace
