// "ok" takes the number being typed, as Return does, in every dialog with number fields: a value
// typed into one field and "ok" clicked at once shows in that field when the dialog opens again,
// exactly as the same value typed and confirmed by Return does; in Render to Disk, which shows
// the document's size each time, the picture written has the typed width, and in Make Movie, which
// shows the range afresh each time, the movie ends at the typed time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "journeys/DialogSteps.h"

namespace {

// One dialog: how it comes up, where its field is, how it is left.
struct TypedField {
  const char* name;
  // Brings the dialog up from wherever the last close left the program; false when it did not
  // come up and settle.
  std::function<bool(Journey&)> open;
  // Where the dialog stands (it is gone once most of this place changed) and its field.
  std::function<QRect(const Journey&)> place, field;
  std::function<QPoint(const Journey&)> ok;
  // Types over the field's value.
  std::function<void(Journey&, const std::string&)> type;
  // Confirms the typed value by Return; the default presses Return.
  std::function<void(Journey&)> enter;
  // What follows a close that kept the value (a render's file dialog, put away), if anything.
  std::function<void(Journey&)> after;
  // Closes the dialog without a change; the default presses Escape.
  std::function<void(Journey&)> dismiss;
  const char* first = "";  // two values of the field that look different
  const char* second = "";
};

// Types over a dialog field's whole value and leaves the typing where it is (no Tab).
void TypeOver(Journey& j, const QRect& field, const std::string& text) {
  j.Click(Journey::Centre(field));
  j.WaitUntilStill(field, 150);
  j.Key("End");
  j.Key("Home", Journey::kShift);
  j.Type(text);
}

bool UpFrom(Journey& j, const TypedField& d) {
  if (!d.open(j)) {
    ADD_FAILURE() << d.name << " did not come up";
    return false;
  }
  return true;
}

// Closes the dialog up by `close` and waits until its place shows something else.
bool CloseBy(Journey& j, const TypedField& d, const std::function<void()>& close) {
  const QRect place = d.place(j);
  const CImage up = j.Screen();
  close();
  if (!j.WaitFor(place, [&](const CImage& s) { return SameShare(s, up, place) < 0.5; })) {
    ADD_FAILURE() << d.name << " stayed";
    return false;
  }
  SettledView(j);
  return true;
}

// The field as the dialog shows it when it comes up.
bool FieldOnOpening(Journey& j, const TypedField& d, CImage& shown) {
  if (!UpFrom(j, d)) return false;
  j.MoveTo(AwayFromView(j));
  j.WaitUntilStill(d.place(j), 300);
  shown = j.Screen();
  return true;
}

// The four openings of one dialog: the first value kept by Return; the second typed and "ok"
// clicked at once; the second again by Return, to see how it shows; a last look.
void CheckOkTakesTheTypedValue(Journey& j, const TypedField& d) {
  SCOPED_TRACE(d.name);
  const auto enter = [&] { d.enter ? d.enter(j) : j.Key("Return"); };
  const auto after = [&] {
    if (d.after) d.after(j);
  };
  ASSERT_TRUE(UpFrom(j, d));
  d.type(j, d.first);
  ASSERT_TRUE(CloseBy(j, d, enter));
  after();

  CImage first, afterOk, second;
  ASSERT_TRUE(FieldOnOpening(j, d, first));
  d.type(j, d.second);
  j.Shot(std::string(d.name) + "-1-typed");
  ASSERT_TRUE(CloseBy(j, d, [&] { j.Click(d.ok(j)); }));
  after();

  ASSERT_TRUE(FieldOnOpening(j, d, afterOk));
  j.Shot(std::string(d.name) + "-2-after-ok");
  d.type(j, d.second);
  ASSERT_TRUE(CloseBy(j, d, enter));
  after();

  ASSERT_TRUE(FieldOnOpening(j, d, second));
  ASSERT_TRUE(CloseBy(j, d, [&] { d.dismiss ? d.dismiss(j) : j.Key("Escape"); }));
  const QRect field = d.field(j);
  ASSERT_LT(SameShare(first, second, field), 0.99) << "the two values look alike: the journey shows nothing";
  EXPECT_GT(SameShare(afterOk, second, field), 0.99) << "\"ok\" dropped the value being typed";
}

// A dialog in the middle of the console, opened by `open`, with its field and "ok" by name.
TypedField CentredDialog(const char* canvas, const char* field, std::function<void(Journey&)> open,
                         const char* first, const char* second) {
  TypedField d;
  d.name = canvas;
  const std::string c = canvas, f = field;
  d.open = [c, open](Journey& j) {
    const CImage before = j.Screen();
    open(j);
    return WaitForDialog(j, c, before);
  };
  d.place = [c](const Journey& j) { return j.Canvas(c); };
  d.field = [c, f](const Journey& j) { return j.Element(c, f); };
  d.ok = [c](const Journey& j) { return Journey::Centre(j.Element(c, "ok")); };
  d.type = [c, f](Journey& j, const std::string& text) { TypeOver(j, j.Element(c, f), text); };
  d.first = first;
  d.second = second;
  return d;
}

constexpr int32_t kCameraPopupEditRow = 3;  // the camera options popup's "Edit Camera" row

}  // namespace

TEST(Journey, OkTakesTheNumberBeingTypedInTheSceneDialogs) {
  Journey j("typed_ok_scene");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "torus"));
  const std::vector<TypedField> dialogs = {
      CentredDialog(
          "edit camera", "field of view",
          [](Journey& j) {
            ChooseFromPopup(j, "control palette", "camera options menu", kCameraPopupEditRow);
          },
          "35", "70"),
      CentredDialog(
          "edit objattrs", "size x", [](Journey& j) { j.Key("a", Journey::kCtrl | Journey::kShift); }, "30",
          "50"),
      CentredDialog(
          "edit tori", "text radius", [](Journey& j) { j.MenuCommand("Objects", "Edit Object"); }, "20",
          "60"),
      CentredDialog(
          "replicate", "quanity", [](Journey& j) { j.MenuCommand("Objects", "Multi-Replicate"); }, "2", "3"),
  };
  for (const TypedField& d : dialogs) CheckOkTakesTheTypedValue(j, d);
  EXPECT_EQ(j.Quit(), 0);
}

namespace {

// The material editor on a new sphere, its diffuse colour given texture tray A (a click on the
// row's first tray cell, as the part canvas "mat color row" places it). Its tray's rectangle goes
// to `tray`.
bool OpenEditorWithTextureTray(Journey& j, QRect& tray) {
  const CImage before = j.Screen();
  j.Key("m", Journey::kCtrl);
  if (!WaitForDialog(j, "mat comp", before)) return false;
  const QRect row = j.Element("mat comp", "color row 0");
  tray = j.Element("mat comp", "tray 0");
  const CImage plain = j.Screen();
  j.Click({row.left + 56, row.top + 10});
  if (!j.WaitForChange(plain, tray) || !j.WaitUntilStill(tray, 500)) return false;
  j.MoveTo(AwayFromView(j));
  return j.WaitUntilStill(j.Canvas("mat comp"), 300);
}

// The texture transform panel of tray A: it opens with its corner at the tray's Edit button, held
// inside the editor (300 x 190); its fields open the number popup over them.
TypedField TransformPanel(const QRect& tray) {
  const QPoint edit{tray.left + 22, tray.top + 104};
  TypedField d;
  d.name = "transform panel";
  d.place = [edit](const Journey& j) {
    const QRect editor = j.Canvas("mat comp");
    QRect r{edit.x, edit.y, edit.x + 300, edit.y + 190};
    const int32_t dx = std::max(editor.left - r.left, std::min(0, editor.right - r.right));
    const int32_t dy = std::max(editor.top - r.top, std::min(0, editor.bottom - r.bottom));
    return QRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
  };
  const auto place = d.place;
  d.open = [edit, place](Journey& j) {
    const QRect panel = place(j);
    const CImage closed = j.Screen();
    j.Click(edit);
    return j.WaitFor(panel, [&](const CImage& s) { return SameShare(s, closed, panel) < 0.6; }) &&
           j.WaitUntilStill(panel, 300);
  };
  d.field = [place](const Journey& j) { return ElementIn(j, "mat proc edit", "scale x", place(j)); };
  d.ok = [place](const Journey& j) { return Journey::Centre(ElementIn(j, "mat proc edit", "ok", place(j))); };
  const auto field = d.field;
  d.type = [field](Journey& j, const std::string& text) {
    // The press opens the number popup over the field with the number selected.
    const QRect r = field(j);
    const CImage before = j.Screen();
    j.Click(Journey::Centre(r));
    if (!j.WaitForChange(before, r)) ADD_FAILURE() << "no number popup";
    j.WaitUntilStill(r, 150);
    const CImage selected = j.Screen();
    j.Type(text);
    // What Return is then looked for against shows the typed number, not the selected one.
    if (!j.WaitForChange(selected, r)) ADD_FAILURE() << "the number popup does not show " << text;
    j.WaitUntilStill(r, 150);
  };
  const auto ok = d.ok;
  // Return takes the number and puts the popup away; the panel's "ok" then puts the panel away.
  d.enter = [field, ok](Journey& j) {
    const QRect r = field(j);
    const CImage typing = j.Screen();
    j.Key("Return");
    j.WaitForChange(typing, r);
    j.WaitUntilStill(r, 150);
    j.Click(ok(j));
  };
  d.dismiss = [ok](Journey& j) { j.Click(ok(j)); };
  d.first = "8";
  d.second = "20";
  return d;
}

}  // namespace

TEST(Journey, OkTakesTheNumberBeingTypedInTheSkyDocumentAndTextureDialogs) {
  Journey j("typed_ok_more");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  const std::vector<TypedField> dialogs = {
      CentredDialog(
          "edit skyfog", "shadow text",
          [](Journey& j) {
            // Once the palette is in front, its menu alone opens the editor again.
            if (!ShowSkyFogEditor(j)) ChooseFromPopup(j, "sky&fog palette", "sky&fog menu", 1);
          },
          "10", "40"),
      CentredDialog(
          "doc setup", "doc res x", [](Journey& j) { j.MenuCommand("File", "Document Setup", {"Revert"}); },
          "400", "320"),
  };
  for (const TypedField& d : dialogs) CheckOkTakesTheTypedValue(j, d);
  QRect tray;
  ASSERT_TRUE(OpenEditorWithTextureTray(j, tray));
  CheckOkTakesTheTypedValue(j, TransformPanel(tray));
  const CImage up = j.Screen();
  j.Click("mat comp", "cancel");
  ASSERT_TRUE(WaitForDialogGone(j, "mat comp", up));
  EXPECT_EQ(j.Quit(), 0);
}

namespace {

std::string WrittenBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The render dialogs' fields take digits at their end: the old ones erased, the new typed.
void ReplaceDigits(Journey& j, const QRect& field, const std::string& text) {
  j.Click({field.right - 3, Journey::Centre(field).y});
  j.Key("End");
  for (int i = 0; i < 8; ++i) j.Key("BackSpace");
  j.Type(text);
  j.WaitUntilStill(field, 150);
}

}  // namespace

// The width typed in Render to Disk and "ok" clicked at once: the picture has that width.
TEST(Journey, OkTakesTheWidthBeingTypedInRenderToDisk) {
  Journey j("typed_ok_disk");
  const std::string picture = j.Folder() + "/home/typed.png";
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "cube"));

  ASSERT_TRUE(j.MenuCommand("Render", "Render to Disk"));
  ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return ElementDrawn(j, s, "export render", "ok"); }));
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas("export render")));
  ReplaceDigits(j, j.Element("export render", "size x"), "200");
  j.Shot("0-render-typed");
  const CImage typed = j.Screen();
  j.Click("export render", "ok");
  ASSERT_TRUE(ChooseByTypedPath(j, typed, "~/typed.png"));
  // The PNG's width: the header chunk's first word, big-endian, once the end chunk is there.
  int32_t width = -1;
  j.WaitFor(
      [&](const CImage&) {
        const std::string bytes = WrittenBytes(picture);
        if (bytes.size() < 24 || bytes.find("IEND") == std::string::npos) return false;
        width = 0;
        for (size_t i = 16; i < 20; ++i) width = (width << 8) | uint8_t(bytes[i]);
        return true;
      },
      60000);
  EXPECT_EQ(width, 200) << "\"ok\" dropped the width being typed";
  // The render's report.
  if (j.WaitFor([&](const CImage& s) { return RenderReportUp(j, s); }, 20000)) {
    j.WaitUntilStill(j.Canvas("report render time"));
    j.Key("Return");
  }
  SettledView(j);
  j.Shot("1-rendered");
  EXPECT_EQ(j.Quit(), 0);
}

namespace {

// The frames of an MP4 movie: the sample count of its sample size box ('stsz': size, name,
// version and flags, sample size, sample count, big-endian); -1 without one.
int32_t MovieFrameCount(const std::string& bytes) {
  const size_t at = bytes.find("stsz");
  if (at == std::string::npos || bytes.size() < at + 16) return -1;
  int32_t count = 0;
  for (size_t i = at + 12; i < at + 16; ++i) count = (count << 8) | uint8_t(bytes[i]);
  return count;
}

// Make Movie to a file of the home folder, the end time's seconds typed over first unless
// `endSeconds` is empty; "ok" is clicked at once. The movie's frames, -1 when none came.
int32_t MovieFramesMade(Journey& j, const std::string& name, const std::string& endSeconds) {
  if (!OpenMakeMovie(j)) return -1;
  const CImage before = j.Screen();
  j.Click("make movie", "set loc");
  if (!ChooseByTypedPath(j, before, "~/" + name) || !j.WaitUntilStill(j.Canvas("make movie"))) return -1;
  j.Shot(name + "-0-whole-animation");
  if (!endSeconds.empty()) {
    const QRect field = j.Element("make movie", "text end second");
    TypeOver(j, field, endSeconds);
    j.WaitUntilStill(field, 150);
    j.Shot(name + "-1-end-typed");
  }
  j.Click("make movie", "ok");
  const std::string movie = j.Folder() + "/home/" + name + ".mp4";
  int32_t frames = -1;
  j.WaitFor(
      [&](const CImage&) {
        frames = MovieFrameCount(WrittenBytes(movie));
        return frames >= 0;
      },
      120000);
  SettledView(j);
  return frames;
}

}  // namespace

// In Make Movie, an end time typed and "ok" clicked at once: the movie ends there. The scene has
// an animation length (Animation Setup), so the dialog proposes the whole animation, 2 s; its end
// typed down to 1 s gives half its frames.
TEST(Journey, OkTakesTheEndTimeBeingTypedInMakeMovie) {
  Journey j("typed_ok_movie");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "cube"));
  ASSERT_TRUE(SetAnimationLength(j, 2));
  const int32_t whole = MovieFramesMade(j, "whole", "");
  ASSERT_GT(whole, 0) << "no movie of the whole animation";
  const int32_t typed = MovieFramesMade(j, "typed", "1");
  EXPECT_EQ(typed * 2, whole) << "\"ok\" dropped the end time being typed (" << typed << " of " << whole
                              << " frames)";
  j.Shot("2-made");
  EXPECT_EQ(j.Quit(), 0);
}
