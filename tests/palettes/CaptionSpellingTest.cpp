// The words the program shows are spelt one way: its captions say "Centre" (the Ball menu's
// "Centred", the Cam menu's "Centre on Selection"), so no canvas text, menu item or help line
// (the text lists the hover help reads) says "Center".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "quorl/CCanvasResources.h"
#include "quorl/CIxText.h"
#include "quorl/CResourceEnv.h"

namespace {

bool SpeltTheOtherWay(const std::string& text) { return text.find("Center") != std::string::npos; }

TEST(CaptionSpelling, NoShownTextSpellsCentreTheOtherWay) {
  std::vector<std::string> found;
  int32_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(TARNVALE_DATA_DIR)) {
    if (entry.path().extension() != ".dat") continue;
    CCanvasResources res;
    if (res.Load(entry.path().string()) != 0) continue;  // not a canvas resource file
    ++files;
    const std::string file = entry.path().filename().string();
    for (const CCanvasRes& canvas : res.Canvases())
      for (const CElementRes& element : canvas.elements)
        if (SpeltTheOtherWay(element.text))
          found.push_back(file + ": " + element.name + " \"" + element.text + "\"");
    for (const auto& [number, menu] : res.Menus()) {
      if (SpeltTheOtherWay(menu.title)) found.push_back(file + ": menu " + menu.title);
      for (const CMenuItemRes& item : menu.items)
        if (SpeltTheOtherWay(item.caption)) found.push_back(file + ": item \"" + item.caption + "\"");
    }
    CResourceEnv env(CFileSp(entry.path().string()), CFile::kPermRead);
    for (int32_t id : env.ResTypeIds(CIxText::kEntryType)) {
      CIxText list(&env, id);
      for (int32_t i = 0; list.IsValid() && i < list.Count(); ++i)
        if (SpeltTheOtherWay(list.Text(i)))
          found.push_back(file + ": text list " + std::to_string(id) + " \"" + list.Text(i) + "\"");
    }
  }
  EXPECT_GT(files, 10);
  std::string list;
  for (const std::string& f : found) list += f + "\n";
  EXPECT_TRUE(found.empty()) << list;
}

}  // namespace
