// The position-on-path value: drags measured from the press point with the pointer put back, and
// the percentage shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorFixture.h"
#include "editors/CPathPosition.h"

namespace {

// A dialog with the value element (its button-down drags the path position it holds in user-data
// word 0) and the value's text field.
class PathDialog : public CPaletteCanvas {
 public:
  // The elements come first and the field after them, because the field is created under the name
  // of the "path text" element. The path is then given that field to show its percentage in.
  PathDialog(CUICommandFunction& f) : CPaletteCanvas(f, nullptr, "path dialog") {
    SetLocation({300, 300, 500, 400});
    auto* root = new CElement("root", 'e', Local());
    Elements().SetRoot(root);
    root->SetCanvas(this);
    value = new CImElement("path value", {10, 10, 90, 40});
    CImage look(80, 30);
    look.SetIVs(0xFF808080u);
    value->SetImage(look, false);
    // A half opacity is a look that can be told apart from full opacity, so the drag test can
    // check that it is back after the release.
    value->SetImOpacity(0.5, false);
    root->AddDescendent(value);
    Elements().Register(value);
    auto* text = new CElement("path text", 'e', {100, 10, 190, 40});
    root->AddDescendent(text);
    Elements().Register(text);
    CTextFieldSet::FieldParms parms;
    parms.name = "path text";
    set.Create(this, parms);
    path.SetField(set.Field(0));
    // The button-down procedure captures nothing, so it reaches the path through this address. The
    // address is that of a member and holds only while the dialog lives.
    value->SetUserData(0, reinterpret_cast<intptr_t>(&path));
    value->SetButtonDownProc([](CElement* e, CElement** out, QPoint, const CEvent& event) -> int32_t {
      DragPathPosition(*reinterpret_cast<CPathPosition*>(e->UserData(0)), static_cast<CImElement*>(e),
                       event.where);
      if (out) *out = e;
      return 0;
    });
  }
  int32_t SetupFromResource(CResourceEnv*) override { return 0; }
  // The middle of the value's rectangle: (10 + 90) / 2 = 50 and (10 + 40) / 2 = 25, turned into
  // desktop coordinates for the script.
  QPoint ValueCentre() { return LocalToQuorlDesktop({50, 25}); }

  CImElement* value = nullptr;
  CTextFieldSet set;
  CPathPosition path;
};

TEST(PathPosition, ADragMovesByAThousandthOfThePathPerPixelAndPutsThePointerBack) {
  struct Case {
    const char* what;
    double start;
    int moves, dx;
    double position;
    const char* text;
  };
  // A path of 3 knots has 2 segments.
  const Case cases[] = {{"1000 px right from the start", 0, 10, 100, 2.0, "100.0"},
                        {"on past the end", 1.5, 12, 100, 2.0, "100.0"},
                        {"250 px left from the middle", 1.0, 5, -50, 0.5, "25.0"},
                        {"past the start", 0.5, 10, -100, 0.0, "0.0"}};
  // With 2 segments a pixel is worth 2 / 1000 = 0.002. Five moves of -50 from 1.0 give 1.0 - 250 x
  // 0.002 = 0.5, a quarter of the path. Twelve moves of 100 from 1.5 would reach 3.9 and are held
  // at 2.0.
  for (const Case& c : cases) {
    double position = -1;
    std::string text;
    QPoint pointer{}, press{};
    bool shown = false;
    double opacity = 0;
    EditorProgram program;
    program.RunEditors([&](CDocWindow&) {
      // The script's steps run after this callback has returned, so the dialog is shared: the copy
      // of the pointer held by the last step keeps it alive until then.
      auto d = std::make_shared<PathDialog>(program.appl.Controller().Function());
      d->BringUpModal(false);
      d->path.SetSegments(2);
      d->path.SetPosition(c.start);
      press = d->ValueCentre();
      CScriptDriver s = program.Script();
      s.MoveTo(press).WaitMs(10).PressAt(press).WaitMs(20);
      for (int i = 0; i < c.moves; ++i) s.MoveBy(c.dx, 0).WaitMs(20);
      // The readings are taken after the release and before EndModal, while the dialog is still
      // up. Position starts at -1, outside the path, so a script that never gets here fails the
      // check.
      s.Release().WaitMs(30).Then([&, d](CConsole& console) {
        position = d->path.Position();
        text = d->set.Field(0)->GetText();
        pointer = console.PointerLoc();
        shown = program.headless->PointerVisible();
        opacity = d->value->ImOpacity();
        d->EndModal();
      });
    });
    EXPECT_NEAR(position, c.position, 1e-9) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
    EXPECT_EQ(pointer.x, press.x) << c.what << ": the pointer is back where it was pressed";
    EXPECT_EQ(pointer.y, press.y) << c.what;
    EXPECT_TRUE(shown) << c.what;
    EXPECT_EQ(opacity, 0.5) << c.what << ": the value's own look again";
  }
}

// The dialog is not brought up here; the text is read straight from its field.
TEST(PathPosition, ShowsThePercentageOfThePath) {
  struct Case {
    int segments;
    double position;
    const char* text;
  };
  // The percentage is cut to one decimal, not rounded: 0.0019 of 2 segments is 0.095 percent and
  // shows "0.0", while 0.002 is 0.1 percent and shows "0.1". A position past the end shows
  // "100.0", and a path with no segments shows "0.0" without a division by zero.
  const Case cases[] = {{2, 1.0, "50.0"},  {3, 1.0, "33.3"}, {2, 0.0019, "0.0"}, {2, 0.002, "0.1"},
                        {2, 2.5, "100.0"}, {0, 0.0, "0.0"},  {0, 1.0, "0.0"},    {4, 4.0, "100.0"}};
  std::vector<std::string> got;
  EditorProgram program;
  program.RunEditors([&](CDocWindow&) {
    PathDialog d(program.appl.Controller().Function());
    for (const Case& c : cases) {
      d.path.SetSegments(c.segments);
      d.path.SetPosition(c.position);
      ShowPathPosition(d.path, false);
      got.push_back(d.set.Field(0)->GetText());
    }
  });
  // Stops here if the callback did not finish its cases, since the loop below pairs results and
  // cases by index.
  ASSERT_EQ(got.size(), std::size(cases));
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(got[i], cases[i].text) << cases[i].segments << " segments at " << cases[i].position
                                     << (cases[i].segments == 0 ? " (a path of one knot)" : "");
}

}  // namespace
