// The torus dialog over one or two selected tori: what it shows, the typed and dragged tube
// radius, what "ok" writes and one undo that puts it back.
#include <gtest/gtest.h>

#include <vector>

#include "EditorFixture.h"
#include "editors/CTorusEditor.h"
#include "objects/C3dTorusType.h"
#include "quorl/CImElement.h"

namespace {

class TorusProgram : public EditorProgram {
 public:
  CTorusEditor* Editor() { return Dialog<CTorusEditor>(kWordTorusEditor); }
  // Tori of the given (minor, major) radii, all selected; the dialog opened by the window's edit.
  std::vector<C3dTorusType*> OpenOn(CDocWindow& w, const std::vector<std::pair<double, double>>& radii) {
    w.Selection().Clear();
    std::vector<C3dTorusType*> tori;
    for (auto [minor, major] : radii) {
      auto* torus = dynamic_cast<C3dTorusType*>(C3dTorusType::Create());
      if (!torus || w.Model().Elements().Add(torus) != 0) return {};
      torus->SetShape(major, minor);
      w.RebuildObjectLists(true);
      w.Selection().Add(torus, false);
      tori.push_back(torus);
    }
    w.EditSelection();
    return tori;
  }
  int32_t Beeps() { return headless->Beeps(); }
};

TEST(TorusEditor, ShowsTheTubeInUnitsOf256AndLimitsTheDrag) {
  TorusProgram p;
  int32_t shown = 0;
  double outerLimit = 0, majorLimit = 0;
  bool visible = false;
  p.RunEditors([&](CDocWindow& w) {
    p.OpenOn(w, {{0.25, 1.0}});
    CTorusEditor* e = p.Editor();
    ASSERT_NE(e, nullptr);
    visible = e->Visible();
    shown = e->EditedValue();
    CElement* torus = nullptr;
    e->FindByName("torus", &torus);
    outerLimit = torus->Value(1);
    majorLimit = torus->Value(2);
    e->EndModal();
  });
  EXPECT_TRUE(visible);
  EXPECT_EQ(shown, 64);
  EXPECT_EQ(outerLimit, 160);
  EXPECT_EQ(majorLimit, 256);
}

// Typed values outside 1..512 are held at the nearer limit; the beep (and the field's rewrite)
// waits until the field is left, so that a value on its way stays as typed.
TEST(TorusEditor, TypedValuesAreHeldToTheirRange) {
  struct Row {
    double typed;
    bool left;
    int32_t value;
    double minor;
    bool beep;
  };
  for (const Row& row : std::vector<Row>{{600, true, 512, 2.0, true},
                                         {0, true, 1, 1.0 / 256, true},
                                         {128, true, 128, 0.5, false},
                                         {600, false, 512, 2.0, false},
                                         {0, false, 1, 1.0 / 256, false}}) {
    TorusProgram p;
    int32_t value = 0, beeps = 0;
    double minor = 0;
    p.RunEditors([&](CDocWindow& w) {
      p.OpenOn(w, {{0.25, 1.0}});
      const int32_t before = p.Beeps();
      p.Editor()->StoreTypedValue(row.typed, row.left);
      value = p.Editor()->EditedValue();
      minor = p.Editor()->Current().minor;
      beeps = p.Beeps() - before;
      p.Editor()->EndModal();
    });
    EXPECT_EQ(value, row.value) << row.typed << " left " << row.left;
    EXPECT_DOUBLE_EQ(minor, row.minor) << row.typed << " left " << row.left;
    EXPECT_EQ(beeps > 0, row.beep) << row.typed << " left " << row.left;
  }
}

// A drag from 64 to 80 keeps the outer radius: "ok" writes minor 0.3125 and major 0.9375 into both
// tori; one undo puts both back.
TEST(TorusEditor, ADragAndOkWriteBothToriAndOneUndoRestoresThem) {
  TorusProgram p;
  std::vector<std::pair<double, double>> after, undone;
  p.RunEditors(
      [&](CDocWindow& w) {
        auto tori = p.OpenOn(w, {{0.25, 1.0}, {0.5, 2.0}});
        CScriptDriver s = p.Script();
        s.PressAt(*p.Editor(), "torus").WaitMs(20).MoveBy(16, 0).WaitMs(20).Release().WaitMs(30);
        s.Key(kVkReturn, '\r').WaitMs(60).Then([&, tori](CConsole&) {
          for (C3dTorusType* t : tori) after.emplace_back(t->MinorRadius(), t->MajorRadius());
          p.appl.Controller().DoCommand(MakeFourCC("undo"));
          for (C3dTorusType* t : tori) undone.emplace_back(t->MinorRadius(), t->MajorRadius());
        });
      },
      800);
  using V = std::vector<std::pair<double, double>>;
  EXPECT_EQ(after, (V{{0.3125, 0.9375}, {0.3125, 0.9375}}));
  EXPECT_EQ(undone, (V{{0.25, 1.0}, {0.5, 2.0}}));
}

// "ok" without a change writes nothing: the second torus keeps its own radii.
TEST(TorusEditor, AnUnchangedRadiusIsNotWritten) {
  TorusProgram p;
  std::pair<double, double> second{};
  p.RunEditors([&](CDocWindow& w) {
    auto tori = p.OpenOn(w, {{0.25, 1.0}, {0.5, 2.0}});
    CElementMessage ok(CElementMessage::kUsed, "ok", nullptr, CTorusEditor::kCanvasName, 0);
    p.Editor()->HandleElementMessage(ok);
    second = {tori[1]->MinorRadius(), tori[1]->MajorRadius()};
  });
  EXPECT_EQ(second, (std::pair<double, double>{0.5, 2.0}));
}

// A drag to 80 with Alt held: the drag may go up to the major radius x 256, and the preview keeps
// the major radius, so the outer radius grows and "ok" (Alt still held) writes only the minor
// radius.
TEST(TorusEditor, WithAltTheMajorRadiusStays) {
  TorusProgram p;
  std::pair<double, double> after{};
  double previewMajor = 0;
  p.RunEditors(
      [&](CDocWindow& w) {
        auto tori = p.OpenOn(w, {{0.25, 1.0}});
        CScriptDriver s = p.Script();
        s.KeyDown(kVkMenu, 0, kModOption).WaitMs(5);
        s.PressAt(*p.Editor(), "torus").WaitMs(20).MoveBy(16, 0).WaitMs(20).Release().WaitMs(30);
        s.Then([&](CConsole&) { previewMajor = p.Editor()->PreviewTorus()->MajorRadius(); });
        s.Key(kVkReturn, '\r', kModOption).WaitMs(60).Then([&, tori](CConsole&) {
          after = {tori[0]->MinorRadius(), tori[0]->MajorRadius()};
        });
        s.KeyUp(kVkMenu).WaitMs(5);
      },
      800);
  EXPECT_DOUBLE_EQ(previewMajor, 1.0);
  EXPECT_EQ(after, (std::pair<double, double>{0.3125, 1.0}));
}

// The preview shows the whole ring, thick tube or thin: no wire reaches the frame's edge.
TEST(TorusEditor, ThePreviewShowsTheWholeTorusAtEveryTube) {
  const struct {
    const char* what;
    double minor, major;
  } cases[] = {{"tube 256", 1.0, 3.0},
               {"tube 100", 100.0 / 256, 3.6},
               {"tube 512", 2.0, 2.0},
               {"tube 1", 1.0 / 256, 4.0},
               {"a torus ten wide", 1.0, 9.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TorusProgram p;
    int32_t wireInside = 0, wireOnEdge = -1;
    p.RunEditors([&](CDocWindow& w) {
      p.OpenOn(w, {{c.minor, c.major}});
      CTorusEditor* e = p.Editor();
      ASSERT_NE(e, nullptr);
      ASSERT_EQ(e->DrawPreview(), 0);
      CElement* element = nullptr;
      e->FindByName("torus", &element);
      auto* torus = dynamic_cast<CImElement*>(element);
      ASSERT_TRUE(torus && torus->Image());
      const CImage& image = *torus->Image();
      // The selected wire is drawn red over the grey face.
      auto wire = [&](int32_t x, int32_t y) {
        const uint32_t px = image.Pixel(x, y);
        return int32_t((px >> 16) & 0xFF) > int32_t((px >> 8) & 0xFF) + 40;
      };
      const int32_t width = image.Width(), height = image.Height();
      wireOnEdge = 0;
      for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
          const bool edge = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
          if (wire(x, y)) (edge ? wireOnEdge : wireInside) += 1;
        }
      e->EndModal();
    });
    EXPECT_GT(wireInside, 100) << "no torus drawn";
    EXPECT_EQ(wireOnEdge, 0) << "the torus runs out of the preview";
  }
}

}  // namespace
