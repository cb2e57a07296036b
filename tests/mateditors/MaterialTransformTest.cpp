// The texture transform panel: the nine fields' numbers, typing, drag steps with their limits,
// the Tab order and the part codes of the three controls.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "MaterialEditorFixture.h"
#include "app/ElementBinding.h"
#include "app/widgets/CTextEditPopup.h"
#include "mateditors/material/CTransformAngles.h"
#include "mateditors/material/TransformControls.h"
#include "mateditors/material/TransformFields.h"
#include "materials/C3dTexture.h"
#include "math/C3dQuaternion.h"
#include "math/C3dVector.h"
#include "quorl/CConsole.h"
#include "quorl/CImage.h"

namespace {

using PanelTexture = std::unique_ptr<C3dTexture>;

// A neutral texture for the panel tests: scale 1, no offset and the identity quaternion (w = 1),
// so the fields start at 100, 0 and 0. The fields show scale and offset times a hundred, which is
// why later cases count from 100 for a scale.
PanelTexture NewPanelTexture() {
  PanelTexture texture(C3dTexture::Create());
  texture->SetScale(C3dVector(1.0, 1.0, 1.0));
  texture->SetOffset(C3dVector(0.0, 0.0, 0.0));
  texture->SetRotation(C3dQuaternion(0.0, 0.0, 0.0, 1.0));
  return texture;
}

// A drag of one pixel at a time, as the pointer comes back to the press point after each step.
double DragField(C3dBaseTexture& texture, CTransformAngles& angles, const char* name, int32_t pixels,
                 bool fine) {
  // Holds the number reported by the last nudge. With zero pixels the loop makes no call and 0.0
  // comes back, whatever the field holds, so callers pass a nonzero count.
  double shown = 0.0;
  bool changed = false;
  // The sign of the count gives the direction, and the loop counts towards it with !=, so -30
  // makes thirty calls of -1. Single steps matter because a limit then has to hold at every pixel,
  // not just for one large jump.
  const int32_t step = pixels < 0 ? -1 : 1;
  for (int32_t i = 0; i != pixels; i += step)
    EXPECT_EQ(NudgeTransformValue(texture, angles, name, step, fine, shown, changed), 0);
  return shown;
}

// Drags 200 coarse pixels of one degree each from 0, which would pass a half turn. The field has
// to stop at 179.9 in the direction of the drag and be able to come back from there.
TEST(MaterialTransformDrag, RotationStopsShortOfAHalfTurnOnEveryAxis) {
  const char* names[] = {"rotate x", "rotate y", "rotate z"};
  for (const char* name : names) {
    for (int32_t sign : {1, -1}) {
      // A new texture and a new angles object for each axis and sign, since the angles of an
      // earlier drag would otherwise shift the start of the next one.
      PanelTexture texture = NewPanelTexture();
      CTransformAngles angles;
      EXPECT_NEAR(DragField(*texture, angles, name, 200 * sign, false), 179.9 * sign, 1e-4) << name;
      const int32_t index = FindTransformField(name);
      // Reads the number through the field lookup as well, so that the value reported by the drag
      // and the value the field shows are checked against each other.
      EXPECT_NEAR(TransformFieldNumber(*texture, angles, index), 179.9 * sign, 1e-4) << name;
      // At the limit a further pixel changes nothing.
      double shown = 0.0;
      // Starts as true so that the false expected below must have been written by the call.
      bool changed = true;
      EXPECT_EQ(NudgeTransformValue(*texture, angles, name, sign, false, shown, changed), 0);
      EXPECT_FALSE(changed) << name;
      // One pixel back from 179.9 gives 178.9. If the surplus pixels of the long drag had been
      // stored up, this step would still show 179.9.
      EXPECT_NEAR(DragField(*texture, angles, name, -sign, false), 178.9 * sign, 1e-4) << name;
      // The rotation is the one the angles build, not a stale one.
      C3dVector radians;
      // The factor is pi / 180, as FromEuler takes radians while the angles object answers in
      // degrees.
      for (int32_t i = 0; i < 3; ++i) radians[i] = angles.Degrees(*texture)[i] * 0.0174532925199;
      C3dQuaternion expected;
      C3dQuaternion::FromEuler(radians, expected);
      // A quaternion and its negative are the same rotation, so the sign of w is dropped. For a
      // turn about one axis w is the cosine of half the angle, here of 89.45 degrees, so a
      // rotation left at 179.9 would differ far more than 1e-12.
      EXPECT_NEAR(std::fabs(texture->Rotation().w), std::fabs(expected.w), 1e-12) << name;
    }
  }
}

TEST(MaterialTransformDrag, ScaleAndOffsetStepsPerPixel) {
  struct Case {
    const char* name;
    int32_t pixels;
    bool fine;
    double shown;  // the field's number afterwards
  };
  // A coarse pixel is worth 1 in the field and a fine one 0.1: ten fine pixels take scale x from
  // 100 to 101, thirty coarse ones back take scale z to 70, and five fine ones take offset x to
  // 0.5. The 200 for offset z shows that the rotation limit does not apply to offsets.
  const Case cases[] = {{"scale x", 10, true, 101.0},  {"scale y", 10, false, 110.0},
                        {"scale z", -30, false, 70.0}, {"offset x", 5, true, 0.5},
                        {"offset y", -5, false, -5.0}, {"offset z", 200, false, 200.0}};
  for (const Case& c : cases) {
    PanelTexture texture = NewPanelTexture();
    CTransformAngles angles;
    EXPECT_NEAR(DragField(*texture, angles, c.name, c.pixels, c.fine), c.shown, 1e-9) << c.name;
    EXPECT_NEAR(TransformFieldNumber(*texture, angles, FindTransformField(c.name)), c.shown, 1e-9) << c.name;
    // Only the named axis moves.
    const int32_t axis = TransformFieldAt(FindTransformField(c.name)).axis;
    // The untouched axes are compared exactly, without a tolerance, because a drag must not even
    // rewrite them with a rounded value.
    for (int32_t i = 0; i < 3; ++i) {
      if (i == axis) continue;
      EXPECT_EQ(texture->Scale()[i], 1.0) << c.name;
      EXPECT_EQ(texture->Offset()[i], 0.0) << c.name;
    }
  }
}

// A name outside the nine fields answers 6 instead of 0. "scale w" is close to a real name, so a
// match on the first word alone would fail here.
TEST(MaterialTransformDrag, OtherNamesAreNotFields) {
  PanelTexture texture = NewPanelTexture();
  CTransformAngles angles;
  double shown = 0.0;
  bool changed = false;
  EXPECT_EQ(NudgeTransformValue(*texture, angles, "scale w", 3, false, shown, changed), 6);
  EXPECT_EQ(NudgeTransformValue(*texture, angles, "slider text", 3, false, shown, changed), 6);
  EXPECT_EQ(texture->Scale().x, 1.0);
}

TEST(MaterialTransformTyping, TypedNumbersSetTheField) {
  struct Case {
    const char* name;
    double typed;
  };
  const Case cases[] = {
      {"rotate z", 45.0}, {"rotate y", 120.0}, {"rotate x", -30.0}, {"scale y", 250.0}, {"offset z", -12.5}};
  for (const Case& c : cases) {
    // The same angles object serves the write and the read. One rotation can be described by more
    // than one triple of Euler angles, so a y of 120 degrees could come back as other numbers if
    // it were worked out from the quaternion alone.
    PanelTexture texture = NewPanelTexture();
    CTransformAngles angles;
    const int32_t index = FindTransformField(c.name);
    // Ends the test on a name that is not found, before a negative index can reach the calls
    // below.
    ASSERT_GE(index, 0) << c.name;
    SetTransformFieldNumber(*texture, angles, index, c.typed);
    EXPECT_NEAR(TransformFieldNumber(*texture, angles, index), c.typed, 1e-6) << c.name;
  }
  // A rotation typed at 30 shows 30 when read back fresh, and typing 45 over it gives 45.
  PanelTexture texture = NewPanelTexture();
  CTransformAngles first;
  // Field 5 is "rotate z": the fields run scale 0 to 2, rotate 3 to 5, offset 6 to 8, each in the
  // order x, y, z.
  SetTransformFieldNumber(*texture, first, 5, 30.0);
  // A second angles object knows nothing of the typed 30, so it has to get the number from the
  // texture's quaternion.
  CTransformAngles fresh;
  EXPECT_NEAR(TransformFieldNumber(*texture, fresh, 5), 30.0, 1e-6);
  // A typed number replaces the angle. Were it added to the rotation already there, z would read
  // 75 instead of 45.
  SetTransformFieldNumber(*texture, fresh, 5, 45.0);
  C3dVector radians;
  C3dQuaternion::GetEuler(texture->Rotation(), radians);
  EXPECT_NEAR(radians.z * 57.29577951308, 45.0, 1e-6);
  EXPECT_NEAR(radians.x, 0.0, 1e-9);
}

TEST(MaterialTransformTyping, TypedNumbersAreHeldToTheFieldsRange) {
  struct Case {
    const char* name;
    double typed;
    double held;  // what the field shows afterwards
  };
  // HUGE_VAL is infinity for IEEE doubles. Infinite input has to end at the limit of its own sign,
  // just as 1e30 does.
  const double inf = HUGE_VAL;
  const Case cases[] = {
      {"scale x", 99999999.0, kTransformFieldLimit}, {"scale y", 1e30, kTransformFieldLimit},
      {"scale z", -inf, -kTransformFieldLimit},      {"offset x", inf, kTransformFieldLimit},
      {"offset y", -1e30, -kTransformFieldLimit},    {"offset z", kTransformFieldLimit, kTransformFieldLimit},
      {"rotate x", 1e30, kRotationLimitDegrees},     {"rotate y", -inf, -kRotationLimitDegrees},
      {"rotate z", 270.0, kRotationLimitDegrees},
  };
  for (const Case& c : cases) {
    PanelTexture texture = NewPanelTexture();
    CTransformAngles angles;
    const int32_t index = FindTransformField(c.name);
    // Out-of-range numbers are held, not wrapped: 270 on "rotate z" becomes the rotation limit and
    // not -90, the angle of the same turn.
    SetTransformFieldNumber(*texture, angles, index, c.typed);
    EXPECT_NEAR(TransformFieldNumber(*texture, angles, index), c.held, 1e-4) << c.name;
    // Checks the stored values and not just the shown ones, since an infinity kept in the texture
    // would spread into later arithmetic.
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_TRUE(std::isfinite(texture->Scale()[i]) && std::isfinite(texture->Offset()[i])) << c.name;
    }
  }
  // Not a number leaves the field as it was.
  PanelTexture texture = NewPanelTexture();
  CTransformAngles angles;
  // Not a number compares false with both limits, so a plain range check does not catch it and it
  // needs a case of its own.
  SetTransformFieldNumber(*texture, angles, FindTransformField("scale x"), std::nan(""));
  EXPECT_EQ(texture->Scale().x, 1.0);
  // A drag stops at the limit too.
  texture->SetOffset(C3dVector(kTransformFieldLimit * 0.01 - 0.02, 0.0, 0.0));
  // The offset starts 0.02 below the stored limit, which is 2 in the field. Two of the ten coarse
  // pixels reach the limit and the other eight must leave it there.
  EXPECT_NEAR(DragField(*texture, angles, "offset x", 10, false), kTransformFieldLimit, 1e-6);
}

TEST(MaterialTransformFields, TabOrderEndsAfterOffsetZ) {
  const char* order[] = {"scale x",  "scale y",  "scale z",  "rotate x", "rotate y",
                         "rotate z", "offset x", "offset y", "offset z"};
  // Walks the eight neighbouring pairs; the ninth field has no successor and is checked on its
  // own.
  for (int32_t i = 0; i < 8; ++i) EXPECT_STREQ(NextTransformField(order[i]), order[i + 1]);
  EXPECT_EQ(NextTransformField("offset z"), nullptr);
  // A name that is not a field also gives null, so a caller cannot tell it from the end of the
  // order by the result.
  EXPECT_EQ(NextTransformField("slider text"), nullptr);
  // The entry numbers are the field index plus 2, so the nine fields take 2 to 10 without a gap. A
  // field added or moved has to keep this step.
  for (int32_t i = 0; i < kTransformFieldCount; ++i) EXPECT_EQ(TransformFieldAt(i).entry, i + 2);
}

TEST(MaterialTransformFields, NumbersPrintWithADecimalOnlyWhenNeeded) {
  struct Case {
    double value;
    const char* text;
  };
  // The number is rounded to one decimal before the decimal is dropped: 70.26 prints 70.3 and
  // 29.99999 prints 30, not 30.0. The last case rounds to zero from below and must not print a
  // minus sign.
  const Case cases[] = {{30.0, "30"},    {179.9, "179.9"}, {-0.5, "-0.5"}, {100.0, "100"},
                        {70.26, "70.3"}, {29.99999, "30"}, {-0.00001, "0"}};
  for (const Case& c : cases) {
    char text[32];
    FormatShownNumber(c.value, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.value;
  }
}

TEST(MaterialTransformControls, PartCodesNameTheirAxes) {
  struct Case {
    TransformControl control;
    uint32_t code;
    int32_t count;
    // Field indexes as in FindTransformField, of which the first count entries are compared.
    int32_t fields[3];
    // The picture number grows by one with the code from a base of its own per control: code + 4
    // for scale, + 3 for rotate, + 6 for offset. Rows with a count of 0 carry a number here that
    // is not compared.
    int32_t pressed;
  };
  // The codes do not follow the axis order: scale part 3 is z and part 4 is y, and the offset
  // control has two parts per axis, first y, then x, then z. A code past a control's last part
  // yields no fields.
  const Case cases[] = {
      {TransformControl::kScale, 1, 3, {0, 1, 2}, 5}, {TransformControl::kScale, 2, 1, {0}, 6},
      {TransformControl::kScale, 3, 1, {2}, 7},       {TransformControl::kScale, 4, 1, {1}, 8},
      {TransformControl::kScale, 5, 0, {}, 9},        {TransformControl::kRotate, 1, 1, {3}, 4},
      {TransformControl::kRotate, 2, 1, {4}, 5},      {TransformControl::kRotate, 3, 1, {5}, 6},
      {TransformControl::kRotate, 0, 0, {}, 3},       {TransformControl::kOffset, 1, 1, {7}, 7},
      {TransformControl::kOffset, 2, 1, {7}, 8},      {TransformControl::kOffset, 3, 1, {6}, 9},
      {TransformControl::kOffset, 4, 1, {6}, 10},     {TransformControl::kOffset, 5, 1, {8}, 11},
      {TransformControl::kOffset, 6, 1, {8}, 12},     {TransformControl::kOffset, 7, 0, {}, 13},
  };
  for (const Case& c : cases) {
    // Filled with -1 because 0 is a real field, "scale x"; an entry the call left unwritten would
    // otherwise pass for it.
    int32_t fields[3] = {-1, -1, -1};
    ASSERT_EQ(ControlPartFields(c.control, c.code, fields), c.count) << c.code;
    for (int32_t i = 0; i < c.count; ++i) EXPECT_EQ(fields[i], c.fields[i]) << c.code;
    if (c.count > 0) {
      EXPECT_EQ(PressedControlPicture(c.control, c.code), c.pressed) << c.code;
    }
  }
}

TEST(MaterialTransformControls, PartCodeIsThePixelsTopByte) {
  // Each pixel mixes its top byte with other colour bits: 0x03FFFFFF is part 3 in spite of its
  // white, and 0x00FF00FF is part 0 although its colour is not black.
  CImage picture(2, 2);
  picture.SetPixel(0, 0, 0x03FFFFFF);
  picture.SetPixel(1, 0, 0xFF000000);
  picture.SetPixel(0, 1, 0x00FF00FF);
  picture.SetPixel(1, 1, 0x06000000);
  EXPECT_EQ(ControlPartAt(picture, 0, 0), 3u);
  EXPECT_EQ(ControlPartAt(picture, 1, 0), 0xFFu);
  EXPECT_EQ(ControlPartAt(picture, 0, 1), 0u);
  EXPECT_EQ(ControlPartAt(picture, 1, 1), 6u);
  // Column 2 and row -1 lie just outside the 2 by 2 picture. They answer with kNoControlPart,
  // which is distinct from the 0 of a pixel inside that has no top byte.
  EXPECT_EQ(ControlPartAt(picture, 2, 0), kNoControlPart);
  EXPECT_EQ(ControlPartAt(picture, 0, -1), kNoControlPart);
  // Starts as another control, so that kRotate below can only come from the lookup.
  TransformControl control = TransformControl::kScale;
  EXPECT_TRUE(TransformControlNamed("rotate control", control));
  EXPECT_EQ(control, TransformControl::kRotate);
  EXPECT_FALSE(TransformControlNamed("proc edit", control));
}

// ---- The panel in the editor ----------------------------------------------------------------

class MaterialTransformPanel : public MaterialEditorTest {
 protected:
  // Tray A holds a procedural texture that drives the diffuse colour; the panel is opened on it
  // by its "tray edit button".
  static C3dTexture* OpenPanelOnTrayA(CMaterialEditor& editor, const C3dVector& eulerDegrees) {
    C3dTexture* texture = C3dTexture::Create();
    texture->SetScale(C3dVector(1.0, 1.0, 1.0));
    texture->SetOffset(C3dVector(0.0, 0.0, 0.0));
    C3dVector radians;
    // The caller gives degrees; FromEuler takes radians.
    for (int32_t i = 0; i < 3; ++i) radians[i] = eulerDegrees[i] * 0.0174532925199;
    C3dQuaternion rotation;
    C3dQuaternion::FromEuler(radians, rotation);
    texture->SetRotation(rotation);
    editor.Working().Channel(C3dBaseMaterial::kDiffuseColor).SetTexture(texture, 0);
    // The driver word is what ties the channel to tray A. It and the texture are set before
    // RefreshTrays, which brings the trays in line with the channels, and only then is the tray's
    // button pressed.
    editor.Working().Channel(C3dBaseMaterial::kDiffuseColor).driver = 0x10000000;
    editor.RefreshTrays();
    CElementMessage open = Press("tray edit button", CMaterialEditor::kCanvasName, "0");
    open.point1 = editor.LocalToQuorlDesktop({20, 20});  // where the panel opens
    EXPECT_EQ(editor.HandleButtonMessage(open), kResultHandled);
    return texture;
  }
  static std::string FieldText(CMaterialEditor& editor, const char* name) {
    // A missing element or one that is not a text gives "?", so the test fails on a comparison
    // instead of crashing on a null pointer.
    auto* text = dynamic_cast<CTxElement*>(FindSubElement(editor.TransformPanel(), name));
    return text ? text->TxString() : std::string("?");
  }
  // The desktop point of a control's canvas-local point (x, y) inside it.
  QPoint InControl(CElement* control, int32_t x, int32_t y) {
    // The element's location is in canvas coordinates, so the offset is added first and the sum is
    // then turned into a desktop point for the script.
    const QRect r = control->PhLocation();
    return Desktop({r.left + x, r.top + y});
  }
};

TEST_F(MaterialTransformPanel, RotateYDragStopsShortOfAHalfTurnAndVerticalMovesDoNothing) {
  std::string atLimit, stepBack, afterVertical;
  bool panelShown = false, sameAfterVertical = false;
  RunWithWindow(
      [&](CDocWindow& w) {
        AddTaggedCube(w, 50, true);
        CMaterialEditor* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        C3dTexture* texture = OpenPanelOnTrayA(*editor, C3dVector(0.0, 0.0, 0.0));
        panelShown = editor->TransformPanelShown();
        // Part 2 of the rotate control is its middle band: the y axis.
        const QPoint press = InControl(editor->RotateControl(), 30, 29);
        CScriptDriver s = Script();
        // One move of 200 pixels stands for the whole drag, so the limit must also hold when many
        // pixels arrive at once.
        s.PressAt(press).WaitMs(30).MoveBy(200, 0).WaitMs(30).Release().WaitMs(60);
        s.Then([&, editor](CConsole&) { atLimit = FieldText(*editor, "rotate y"); });
        // The second drag presses at the same point again. It has to go on from the stored 179.9,
        // giving 178.9, and not from the zero the texture began with.
        s.PressAt(press).WaitMs(30).MoveBy(-1, 0).WaitMs(30).Release().WaitMs(60);
        s.Then([&, editor](CConsole&) { stepBack = FieldText(*editor, "rotate y"); });
        // Shared between two script steps that run after this lambda has returned, when a plain
        // local would be gone.
        auto before = std::make_shared<C3dQuaternion>();
        s.Then([before, texture](CConsole&) { *before = texture->Rotation(); });
        // Goes 25 down and then 40 up, so the two moves do not cancel out and a vertical effect
        // would leave a trace.
        s.PressAt(press).WaitMs(30).MoveBy(0, 25).WaitMs(30).MoveBy(0, -40).WaitMs(30).Release().WaitMs(60);
        s.Then([&, editor, before, texture](CConsole&) {
          afterVertical = FieldText(*editor, "rotate y");
          const C3dQuaternion& now = texture->Rotation();
          // Compared bit by bit in effect: a vertical move must not even rebuild the rotation with
          // a slightly different rounding.
          sameAfterVertical =
              now.x == before->x && now.y == before->y && now.z == before->z && now.w == before->w;
        });
      },
      900);
  EXPECT_TRUE(panelShown) << "the tray edit button opens the panel";
  EXPECT_EQ(atLimit, "179.9");
  EXPECT_EQ(stepBack, "178.9");
  EXPECT_EQ(afterVertical, "178.9");
  EXPECT_TRUE(sameAfterVertical);
}

TEST_F(MaterialTransformPanel, ScalePartOneMovesAllThreeScales) {
  double scales[3] = {0, 0, 0};
  std::string shown;
  RunWithWindow(
      [&](CDocWindow& w) {
        AddTaggedCube(w, 51, true);
        CMaterialEditor* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        C3dTexture* texture = OpenPanelOnTrayA(*editor, C3dVector(0.0, 0.0, 0.0));
        // Part 1 is the control's centre square.
        CScriptDriver s = Script();
        s.PressAt(InControl(editor->ScaleControl(), 30, 30))
            .WaitMs(30)
            .MoveBy(10, 0)
            .WaitMs(30)
            .Release()
            .WaitMs(60);
        // Ten coarse pixels add 0.01 each, so all three scales go from 1.0 to 1.1 and the field
        // shows 110.
        s.Then([&, editor, texture](CConsole&) {
          for (int32_t i = 0; i < 3; ++i) scales[i] = texture->Scale()[i];
          shown = FieldText(*editor, "scale z");
        });
      },
      600);
  for (double scale : scales) EXPECT_NEAR(scale, 1.1, 1e-9);
  EXPECT_EQ(shown, "110");
}

TEST_F(MaterialTransformPanel, PressOnAFieldOpensThePopupWithItsNumberAndTypingSetsIt) {
  int32_t answer = -1;
  float popupValue = -1;
  std::string before;
  double typedDegrees = 0;
  RunWithWindow(
      [&](CDocWindow& w) {
        AddTaggedCube(w, 52, true);
        CMaterialEditor* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        C3dTexture* texture = OpenPanelOnTrayA(*editor, C3dVector(0.0, 0.0, 30.0));
        before = FieldText(*editor, "rotate z");
        // Hands the editor the press message directly, without the pointer, so that the handler's
        // own answer can be checked.
        CElementMessage press(CElementMessage::kUsed, "rotate z", "", CMaterialEditor::kPanelTextGroup, 0);
        answer = editor->HandlePressMessage(press);
        CTextEditPopup* popup = CTextEditPopup::On(CConsole::Console());
        popupValue = popup && popup->Visible() ? popup->Value() : -1;
        CScriptDriver s = Script();
        // The popup opens with its number ready to be replaced. If the digits were added behind
        // the 30, the entry would be 3045 and the field would end at its limit, not at 45.
        s.Key('4', '4').Key('5', '5').Key(13, '\r').WaitMs(150);
        s.Then([&, texture](CConsole&) {
          C3dVector radians;
          C3dQuaternion::GetEuler(texture->Rotation(), radians);
          // Read from the texture and not from the field's text, so the test sees that the typed
          // number really turned it.
          typedDegrees = radians.z * 57.29577951308;
        });
      },
      600);
  EXPECT_EQ(before, "30");
  EXPECT_EQ(answer, kResultCancelled) << "no drag follows the press";
  EXPECT_FLOAT_EQ(popupValue, 30.0f);
  EXPECT_NEAR(typedDegrees, 45.0, 1e-4);
}

// The same through the pointer: a click on the "rotate z" number brings the popup up with 30, and
// 45 typed with Return turns the texture.
TEST_F(MaterialTransformPanel, AClickOnRotateZOpensThePopupWithItsNumber) {
  float popupValue = -1;
  double typedDegrees = 0;
  RunWithWindow(
      [&](CDocWindow& w) {
        AddTaggedCube(w, 53, true);
        CMaterialEditor* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        C3dTexture* texture = OpenPanelOnTrayA(*editor, C3dVector(0.0, 0.0, 30.0));
        CScriptDriver s = Script();
        // The panel's fields are found under the panel, not by the canvas's names.
        CElement* field = FindSubElement(editor->TransformPanel(), "rotate z");
        ASSERT_NE(field, nullptr);
        const QRect r = field->PhLocation();
        // The middle of the field, taken from its location on the editor's canvas and turned into
        // a desktop point.
        const QPoint at = editor->LocalToQuorlDesktop({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        s.WaitMs(20).MoveTo(at).PressAt(at).WaitMs(20).Release().WaitMs(60).Then([&](CConsole&) {
          CTextEditPopup* popup = CTextEditPopup::On(CConsole::Console());
          popupValue = popup && popup->Visible() ? popup->Value() : -1;
        });
        s.Key('4', '4').Key('5', '5').Key(13, '\r').WaitMs(150);
        s.Then([&, texture](CConsole&) {
          C3dVector radians;
          C3dQuaternion::GetEuler(texture->Rotation(), radians);
          typedDegrees = radians.z * 57.29577951308;
        });
      },
      800);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_FLOAT_EQ(popupValue, 30.0f);
  EXPECT_NEAR(typedDegrees, 45.0, 1e-4);
}

// Numbers typed past a field's range, as a hostile user types them: the field shows its limit,
// the popup reopens on it, and the help line over the field says the range.
TEST_F(MaterialTransformPanel, ATypedNumberPastTheRangeIsHeldAtItsLimit) {
  struct Case {
    const char* name;
    const char* typed;
    const char* shown;
    const char* help;  // a piece of the help line over the field
  };
  const Case cases[] = {{"scale x", "99999999", "10000", "-10000 to 10000"},
                        {"scale y", "1e30", "10000", "-10000 to 10000"},
                        {"offset z", "-1e999", "-10000", "-10000 to 10000"},
                        {"rotate y", "1e999", "179.9", "-179.9 to 179.9"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row runs in a program of its own, so no popup or texture is carried over. This works
    // because the panel helpers used below are static and take the editor they act on.
    MaterialEditorProgram program;
    std::string shown = "?", help = "?";
    float reopened = -1;
    program.RunWithWindow(
        [&](CDocWindow& w) {
          MaterialEditorProgram::AddTaggedCube(w, 54, true);
          CMaterialEditor* editor = program.OpenEditor();
          ASSERT_NE(editor, nullptr);
          MaterialTransformPanel::OpenPanelOnTrayA(*editor, C3dVector(0.0, 0.0, 0.0));
          CElement* field = FindSubElement(editor->TransformPanel(), c.name);
          ASSERT_NE(field, nullptr);
          const QRect r = field->PhLocation();
          const QPoint at = editor->LocalToQuorlDesktop({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
          CScriptDriver s = program.Script();
          // The help line is read while the pointer rests over the field, before the press brings
          // the popup up.
          s.MoveTo(at).WaitMs(200).Then([&, editor](CConsole&) { help = editor->StatusText()->TxString(); });
          s.PressAt(at).WaitMs(20).Release().WaitMs(60);
          // Letters go in with the upper-case character as key code and the typed character beside
          // it, so "1e30" sends 'E' with 'e'. The minus has a key code that is not its character
          // and is mapped by hand.
          for (const char* k = c.typed; *k; ++k) s.Key(*k == '-' ? 0xBD : std::toupper(*k), *k);
          s.Key(13, '\r').WaitMs(150);
          s.Then([&, editor](CConsole&) { shown = MaterialTransformPanel::FieldText(*editor, c.name); });
          // The second press shows what was stored: the popup must open on the held number, not on
          // the one typed.
          s.PressAt(at).WaitMs(20).Release().WaitMs(60).Then([&](CConsole&) {
            CTextEditPopup* popup = CTextEditPopup::On(CConsole::Console());
            reopened = popup && popup->Visible() ? popup->Value() : -1;
          });
          s.Key(27, 27).WaitMs(60);
        },
        900);
    EXPECT_EQ(shown, c.shown);
    EXPECT_FLOAT_EQ(reopened, float(std::atof(c.shown)));
    EXPECT_NE(help.find(c.help), std::string::npos) << help;
  }
}

TEST_F(MaterialTransformPanel, SwitchingToAnEmptyTrayGivesItATextureFirst) {
  bool emptyBefore = false, filled = false;
  int32_t panelTray = -1;
  RunWithWindow(
      [&](CDocWindow& w) {
        AddTaggedCube(w, 53, true);
        CMaterialEditor* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        OpenPanelOnTrayA(*editor, C3dVector(0.0, 0.0, 0.0));
        // A zero in the tray's texture word means the tray has no texture.
        emptyBefore = editor->Tray(3)->UserData(CMaterialEditor::kTrayTextureWord) == 0;
        CElement* button =
            editor->TransformPanel()->Descendency()[CMaterialEditor::kFirstTrayButtonEntry + 3];
        CElement* out = nullptr;
        // The selector's handler is called directly with the button of the fourth tray, the one at
        // index 3.
        CMaterialEditor::TraySelectorButtonDown(button, &out, {}, CEvent{});
        auto* texture =
            reinterpret_cast<C3dBaseTexture*>(editor->Tray(3)->UserData(CMaterialEditor::kTrayTextureWord));
        filled = texture && texture->GetKind() == C3dBaseTexture::kProceduralKind;
        panelTray = editor->PanelTray();
      },
      400);
  EXPECT_TRUE(emptyBefore);
  EXPECT_TRUE(filled);
  EXPECT_EQ(panelTray, 3);
}

}  // namespace
