#pragma once
// The checks every three-tab dialog's screenshots share: each shot written, the dialog inside the
// screen with its light face and dark captions, only the current tab filled blue, and what only
// that tab shows drawn.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../quorl/PngWriter.h"
#include "quorl/CImage.h"
#include "quorl/QGeometry.h"
#include "support/ShotPixels.h"

struct TabShotRects {
  QRect dialog{};
  QRect tab{};      // the current tab, desktop coordinates
  QRect content{};  // an element only this tab shows, desktop coordinates
};

inline void ExpectTabbedDialogShots(const std::vector<std::pair<std::string, CImage>>& shots,
                                    const std::vector<TabShotRects>& tabs, const std::string& dir) {
  ASSERT_EQ(shots.size(), tabs.size());
  auto isTabBlue = [](uint32_t p) { return p == 0x4C6A90; };
  for (size_t i = 0; i < shots.size(); ++i) {
    const auto& [name, shot] = shots[i];
    SCOPED_TRACE(name);
    ASSERT_TRUE(WritePng(shot, dir + "/" + name + ".png"));
    const QRect r = tabs[i].dialog;
    ASSERT_GT(r.Width(), 400);
    ASSERT_GE(r.left, 0);
    ASSERT_LE(r.right, shot.Width());
    ASSERT_LE(r.bottom, shot.Height());
    const size_t area = size_t(r.Width()) * size_t(r.Height());
    EXPECT_GT(CountShotPixels(shot, r, [](uint32_t p) { return p == 0xF4F5F7; }), area / 3);
    EXPECT_GT(CountShotPixels(shot, r, IsDarkText), 400u);
    const QRect tab = tabs[i].tab;
    ASSERT_GT(tab.Width(), 0);
    EXPECT_GT(CountShotPixels(shot, tab, isTabBlue), size_t(tab.Width()) * size_t(tab.Height()) / 2);
    for (size_t other = 0; other < tabs.size(); ++other) {
      if (other != i) {
        EXPECT_LT(CountShotPixels(shot, tabs[other].tab, isTabBlue), 10u) << other;
      }
    }
    const QRect content = tabs[i].content;
    ASSERT_GT(content.Width(), 0);
    // A white field or popup, or a radio's box.
    EXPECT_GT(CountShotPixels(shot, content, [](uint32_t p) { return p == 0xFFFFFF || p == 0x5A6470; }),
              size_t(content.Width()));
  }
}
