#include <gtest/gtest.h>

#include "files/FileExtension.h"

namespace {

TEST(FileExtensionTest, TakesTheExtensionFromTheNameOnly) {
  struct Case {
    const char* path;
    const char* extension;
    const char* replaced;  // with ".bmp"
  } cases[] = {
      {"my.scene.tn3", ".tn3", "my.scene.bmp"},
      {"/home/u/scenes.d/valley", "", "/home/u/scenes.d/valley.bmp"},
      {"/home/u/scenes.d/valley.tn3", ".tn3", "/home/u/scenes.d/valley.bmp"},
      {"relative/a.b/c", "", "relative/a.b/c.bmp"},
      {"noext", "", "noext.bmp"},
      {"trailing.", ".", "trailing.bmp"},
      {"/dir/.hidden", ".hidden", "/dir/.bmp"},
      {"", "", ".bmp"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExtension(c.path), c.extension) << c.path;
    EXPECT_EQ(ReplaceFileExtension(c.path, ".bmp"), c.replaced) << c.path;
  }
}

}  // namespace
