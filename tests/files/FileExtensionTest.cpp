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

// A document's title is its file's name without folder and extension, turned from the path's
// UTF-8 into the interface's character set (one byte a letter), not the path's bytes as letters.
TEST(FileExtensionTest, ADocumentsTitleIsItsFileNameInTheInterfacesCharacterSet) {
  struct Case {
    const char* path;
    const char* title;
  } cases[] = {
      {"/home/u/valley.tn3", "valley"},
      {"/home/u/Sk\xC3\xA4rg\xC3\xA5rd \xC3\xB6"
       "ar.tn3",
       "Sk\xE4rg\xE5rd \xF6"
       "ar"},
      {"/home/Fj\xC3\xA4ll/my.scene.tn3", "my.scene"},
      {"euro \xE2\x82\xAC.tn3", "euro \x80"},
      {"omega \xCE\xA9.tn3", "omega ?"},
  };
  for (const Case& c : cases) EXPECT_EQ(DocumentTitleOf(c.path), c.title) << c.path;
}

}  // namespace
