// The polygon smoothing dialog over small meshes: its progress reports, the solid check over
// meshes that disagree, the angle slider's limits and smoothing on and off.
#include <gtest/gtest.h>

#include <vector>

#include "EditorFixture.h"
#include "editors/CPolyEditor.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "objects/mesh/MeshRecords.h"

namespace {

bool FirstFaceSmooth(const C3dTriMeshType2& mesh) {
  C3dTriMeshType2::GeometryHold hold(mesh, false);
  return mesh.Faces() && (mesh.Faces()[0].flags & kMeshFaceSmooth) != 0;
}

class PolyProgram : public EditorProgram {
 public:
  CPolyEditor* Editor() { return Dialog<CPolyEditor>(kWordPolyEditor); }
  // A grid mesh of rows x 2 x columns triangles on a wavy surface, selected.
  C3dTriMeshType2* AddMesh(CDocWindow& w, int32_t rows, int32_t columns, bool solid) {
    auto* mesh = dynamic_cast<C3dTriMeshType2*>(C3dTriMeshType2::Create());
    if (!mesh) return nullptr;
    // Vertices first, then faces by index: the shared corners are found without a search.
    for (int32_t i = 0; i <= rows; ++i)
      for (int32_t j = 0; j <= columns; ++j) {
        const C3dVector v(i, 0.3 * ((i + j) % 3), j);
        mesh->AddVertex(&v);
      }
    auto at = [columns](int32_t i, int32_t j) { return i * (columns + 1) + j; };
    for (int32_t i = 0; i < rows; ++i)
      for (int32_t j = 0; j < columns; ++j) {
        mesh->AddFaceByIndices(at(i, j), at(i + 1, j), at(i + 1, j + 1));
        mesh->AddFaceByIndices(at(i, j), at(i + 1, j + 1), at(i, j + 1));
      }
    mesh->ComputeBounds();
    if (w.Model().Elements().Add(mesh) != 0) return nullptr;
    mesh->SetRenderFlags(CPolyEditor::kSolidFlag, solid);
    w.RebuildObjectLists(true);
    w.Selection().Add(mesh, false);
    return mesh;
  }
  void Send(const char* name, int32_t kind = CElementMessage::kUsed, intptr_t value = 0) {
    CElementMessage m(kind, name, nullptr, CPolyEditor::kCanvasName, 0);
    m.data[0] = value;
    Editor()->HandleElementMessage(m);
  }
};

// A report about every hundredth of the total, every step below 50.
TEST(PolyEditor, ReportsAboutOncePerHundredth) {
  for (const auto& row : std::vector<std::pair<int32_t, int32_t>>{{30, 30}, {1000, 100}, {49, 49}}) {
    const int32_t total = row.first, reports = row.second;
    PolyProgram p;
    int32_t seen = -1;
    p.RunEditors([&](CDocWindow& w) {
      w.Selection().Clear();
      p.AddMesh(w, 1, 1, false);
      w.EditSelection();
      CPolyEditor* e = p.Editor();
      ASSERT_TRUE(e && e->Visible());
      const int32_t before = e->Reports();
      e->BeginProgress(1, total);
      for (int32_t step = 1; step <= total; ++step) e->StepProgress(step);
      seen = e->Reports() - before;
      e->EndModal();
    });
    EXPECT_EQ(seen, reports) << total;
  }
}

TEST(PolyEditor, TheSolidCheckShowsMixedAndAClickMakesAllSolid) {
  PolyProgram p;
  uint8_t read = 0, clicked = 0;
  std::vector<bool> solid;
  p.RunEditors([&](CDocWindow& w) {
    w.Selection().Clear();
    std::vector<C3dTriMeshType2*> meshes = {p.AddMesh(w, 1, 1, false), p.AddMesh(w, 1, 1, true),
                                            p.AddMesh(w, 1, 1, false)};
    w.EditSelection();
    read = p.Editor()->SolidFlag();
    p.Send("check solid");
    clicked = p.Editor()->SolidFlag();
    p.Send("ok");
    for (C3dTriMeshType2* m : meshes) solid.push_back((m->RenderFlags() & CPolyEditor::kSolidFlag) != 0);
  });
  EXPECT_EQ(read, 2);
  EXPECT_EQ(clicked, 1);
  EXPECT_EQ(solid, (std::vector<bool>{true, true, true}));
}

// Dragging up raises the angle and stops at 180; down lowers it and stops at 0.
// The dialog has no cancel: Return closes it as "ok" does and applies a clicked solid check;
// Escape closes it and leaves the solid flags as they were.
TEST(PolyEditor, ReturnAndEscapeCloseTheDialogAndOnlyReturnAppliesTheSolidCheck) {
  const struct {
    uint32_t key;
    bool solid;
  } cases[] = {{kVkReturn, true}, {kVkEscape, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    PolyProgram p;
    bool visible = true, solid = !c.solid;
    p.RunEditors([&](CDocWindow& w) {
      w.Selection().Clear();
      C3dTriMeshType2* mesh = p.AddMesh(w, 1, 1, false);
      w.EditSelection();
      ASSERT_TRUE(mesh && p.Editor() && p.Editor()->Visible());
      p.Send("check solid");
      CEvent key;
      key.kind = CEvent::kKeyDown;
      key.key = int32_t(c.key);
      key.character = c.key;
      EXPECT_NE(p.Editor()->HandleKeyDown(key), 0);
      visible = p.Editor()->Visible();
      solid = (mesh->RenderFlags() & CPolyEditor::kSolidFlag) != 0;
    });
    EXPECT_FALSE(visible) << "the dialog stayed";
    EXPECT_EQ(solid, c.solid);
  }
}

TEST(PolyEditor, TheSliderStopsAtItsLimits) {
  for (const auto& row : std::vector<std::pair<int32_t, int32_t>>{{-400, 180}, {400, 0}}) {
    const int32_t dy = row.first, angle = row.second;
    PolyProgram p;
    int32_t after = -1;
    p.RunEditors(
        [&](CDocWindow& w) {
          w.Selection().Clear();
          p.AddMesh(w, 1, 1, false);
          w.EditSelection();
          CScriptDriver s = p.Script();
          s.PressAt(*p.Editor(), "slider")
              .WaitMs(20)
              .MoveBy(0, dy / 2)
              .WaitMs(20)
              .MoveBy(0, dy / 2)
              .WaitMs(20);
          s.Release().WaitMs(30).Then([&](CConsole&) { after = p.Editor()->Angle(); });
        },
        800);
    EXPECT_EQ(after, angle) << dy;
  }
}

// While the slider is dragged the screen follows: the bar and the status line's angle show before
// the button is let go (the drag holds the loop that would otherwise paint).
TEST(PolyEditor, TheScreenShowsTheAngleWhileTheSliderIsDragged) {
  PolyProgram p;
  std::vector<uint32_t> before[2], during[2];
  std::string statusDuring;
  p.RunEditors(
      [&](CDocWindow& w) {
        w.Selection().Clear();
        p.AddMesh(w, 1, 1, false);
        w.EditSelection();
        CPolyEditor& editor = *p.Editor();
        QRect places[2];
        const char* names[2] = {"slider", "status text"};
        for (int32_t i = 0; i < 2; ++i) {
          CElement* e = nullptr;
          ASSERT_EQ(editor.FindByName(names[i], &e), 0) << names[i];
          places[i] = editor.LocalToQuorlDesktopRect(e->PhLocation());
        }
        auto read = [places](const CConsole& c, std::vector<uint32_t>* out) {
          for (int32_t i = 0; i < 2; ++i)
            for (int32_t y = places[i].top; y < places[i].bottom; ++y)
              for (int32_t x = places[i].left; x < places[i].right; ++x)
                out[i].push_back(c.Image().Pixel(x, y) & 0xFFFFFF);
        };
        CScriptDriver s = p.Script();
        s.WaitMs(40).Then([&, read](CConsole& c) { read(c, before); });
        s.PressAt(editor, "slider").WaitMs(20).MoveBy(0, -30).WaitMs(60).Then([&, read](CConsole& c) {
          read(c, during);
          statusDuring = p.Editor()->StatusShown();
        });
        s.Release().WaitMs(30);
      },
      800);
  EXPECT_NE(statusDuring.find("degrees"), std::string::npos)
      << "the status is not the angle: " << statusDuring;
  ASSERT_FALSE(before[0].empty());
  EXPECT_TRUE(during[0] != before[0]) << "the bar did not move on screen while dragged";
  EXPECT_TRUE(during[1] != before[1]) << "the status line did not change on screen while dragged";
}

// Smoothing a 20,000-face mesh reports its progress; "unsmooth" then turns smooth shading off.
TEST(PolyEditor, SmoothingReportsProgressAndUnsmoothTurnsItOff) {
  PolyProgram p;
  int32_t reports = 0;
  std::string done;
  bool smoothAfter = true, smoothBefore = false;
  p.RunEditors(
      [&](CDocWindow& w) {
        w.Selection().Clear();
        C3dTriMeshType2* mesh = p.AddMesh(w, 100, 100, false);
        ASSERT_EQ(mesh->FaceCount(), 20000u);
        w.EditSelection();
        const int32_t before = p.Editor()->Reports();
        p.Send("smooth");
        reports = p.Editor()->Reports() - before;
        done = p.Editor()->StatusShown();
        smoothBefore = FirstFaceSmooth(*mesh);
        p.Send("unsmooth");
        smoothAfter = FirstFaceSmooth(*mesh);
        p.Editor()->EndModal();
      },
      2000);
  EXPECT_GE(reports, 100);
  EXPECT_EQ(done, "Done");
  EXPECT_TRUE(smoothBefore);
  EXPECT_FALSE(smoothAfter);
}

}  // namespace
