// The picture textures editor's wells, paging, confirmation, renaming and answers.
#include <string>

#include "PictTexturesFixture.h"
#include "app/CharacterSets.h"
#include "app/CImageClipboard.h"
#include "docwindow/CDocWindow.h"
#include "editors/CDeletePresetDialog.h"
#include "editors/CSaveNewTextureDialog.h"
#include "materials/CPictTexture.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dConeLight.h"
#include "objects/C3dCube.h"
#include "quorl/CEditControl.h"
#include "quorl/CImElement.h"
#include "quorl/CTxElement.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/CElementTable.h"

namespace {

// Tolerates a null material, so a test can pass the window's current material or a cube's material
// unchecked. It reads slot 0 of the diffuse channel, the slot a test below calls slot A.
C3dBaseTexture* DiffuseTexture(const C3dBaseMaterial* material) {
  return material ? material->GetChannelTexture(C3dBaseMaterial::kDiffuseColor, 0) : nullptr;
}

// Null here covers three cases: no material, no texture in the diffuse slot, and a texture that
// isn't a CPictTexture, because dynamic_cast of a null pointer or of another type gives null. The
// tests use null to mean "carries no picture", and otherwise compare the pointer with an entry of
// the shared picture list.
C3dCImage* PictureOf(const C3dBaseMaterial* material) {
  auto* texture = dynamic_cast<CPictTexture*>(DiffuseTexture(material));
  return texture ? texture->Image() : nullptr;
}

// Adds to whatever is selected already, so a test that needs an exact selection clears it first,
// and two calls in a row leave both cubes selected for grouping. The checks are EXPECT because
// gtest's ASSERT macros return without a value and don't compile in a function that returns a
// pointer.
C3dObject* AddSelectedCube(CDocWindow& w) {
  C3dObject* cube = C3dCube::Create();
  EXPECT_EQ(w.Model().Elements().Add(cube), 0);
  EXPECT_EQ(w.AssignDefaultName(cube), 0);
  // Each cube gets a material of its own, made here without a picture, so a test can later tell
  // from PictureOf whether OK reached that cube.
  cube->SetMaterial(C3dBaseMaterial::Create());
  EXPECT_EQ(w.RebuildObjectLists(true), 0);
  w.Selection().Add(cube, false);
  return cube;
}

}  // namespace

TEST_F(PictTexturesTest, EmptyListHidesPreviewsAndPictureButtonsButKeepsTotalOnes) {
  // A failed ASSERT inside the lambda returns from the lambda alone, and a lambda that is not run
  // fails nothing. The flag, set as the last step and checked outside, shows that the body ran to
  // its end. The other tests use the same pattern.
  bool done = false;
  RunWithWindow([&](CDocWindow&) {
    CPictTexturesEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetCurrentPicture(), nullptr);
    for (const char* hidden : {"pict preview", "alpha preview", "total preview", "pict load", "alpha invert",
                               "alpha black", "pict paste"}) {
      CElement* e = nullptr;
      // FindByName reports success as 0 and hands the element back through the pointer. It has to
      // be an ASSERT, since the next line dereferences that pointer.
      ASSERT_EQ(editor->FindByName(hidden, &e), 0) << hidden;
      EXPECT_FALSE(e->IsShown()) << hidden;
    }
    for (const char* shown : {"total load", "total copy", "total paste"}) {
      CElement* e = nullptr;
      ASSERT_EQ(editor->FindByName(shown, &e), 0) << shown;
      EXPECT_TRUE(e->IsShown()) << shown;
    }
    for (int32_t i = 0; i < CPictTexturesEditor::kWellCount; ++i) EXPECT_FALSE(editor->Well(i)->IsShown());
    done = true;
  });
  EXPECT_TRUE(done);
}

// Paging moves by ten pictures and stops where the rest fits in the wells, so the count of
// pictures alone decides whether the down arrow does anything.
TEST_F(PictTexturesTest, PagingShowsLaterPicturesOnlyWhenSomeLieBeyondTheLastWell) {
  struct Case {
    int32_t pictures;
    int32_t firstAfterDown;
    int32_t lastFilledWell;
  };
  // 30 pictures show the scroll bar, yet the arrow leaves the first shown at 0, because wells 0 to
  // 29 hold them all. With 35, one press moves to picture 10 and the last one, 34, lands in well
  // 34 - 10 = 24. With 29 there is no bar and well 28 is the last filled.
  const Case cases[] = {{30, 0, 29}, {35, 10, 24}, {29, 0, 28}};
  for (const Case& c : cases) {
    // A program of its own for each case: the expected indexes hold only when the picture list
    // starts empty and the editor starts on its first page.
    PictTexturesProgram program;
    bool done = false;
    program.RunWithWindow([&](CDocWindow&) {
      AddPictures(c.pictures);
      CPictTexturesEditor* editor = program.Open();
      ASSERT_NE(editor, nullptr);
      CElement *bar = nullptr, *knob = nullptr, *downArrow = nullptr;
      ASSERT_EQ(editor->FindByName("scroll bar", &bar), 0);
      ASSERT_EQ(editor->FindByName("scroll knob", &knob), 0);
      ASSERT_EQ(editor->FindByName("scroll down arrow", &downArrow), 0);
      EXPECT_EQ(bar->IsShown(), c.pictures >= 30) << c.pictures;
      // Held as a copy, not a reference, because the knob moves below and its starting place is
      // compared with it twice more.
      const QRect knobAtTop = knob->Location();
      program.Use("scroll down arrow");
      EXPECT_EQ(editor->FirstShown(), c.firstAfterDown) << c.pictures;
      // The knob follows the page: at the end of the pictures it stands just above the arrow.
      if (c.firstAfterDown > 0) {
        EXPECT_GT(knob->Location().top, knobAtTop.top) << c.pictures;
        EXPECT_LE(knob->Location().bottom, downArrow->Location().top) << c.pictures;
        // Together with the line above, this puts the knob's bottom less than 8 above the arrow's
        // top and not over it. With the arrow's top at 300, a bottom of 293 or 300 passes, while
        // 292 and 301 fail.
        EXPECT_GT(knob->Location().bottom, downArrow->Location().top - 8) << c.pictures;
      } else {
        EXPECT_EQ(knob->Location().top, knobAtTop.top) << c.pictures;
      }
      for (int32_t well = 0; well < CPictTexturesEditor::kWellCount; ++well) {
        // For 35 pictures, well 0 expects 0 + 10 = 10 and well 24 expects 34. Wells 25 and up
        // expect -1, which stands for an empty well and must go with a hidden one.
        const int32_t expected = well <= c.lastFilledWell ? c.firstAfterDown + well : -1;
        EXPECT_EQ(program.WellIndex(well), expected) << c.pictures << " well " << well;
        EXPECT_EQ(editor->Well(well)->IsShown(), expected >= 0) << c.pictures << " well " << well;
      }
      // And back up to the first page.
      program.Use("scroll up arrow");
      // One press is enough to return from 10 to 0. In the cases that did not scroll, it checks
      // that going up from the first page stays at 0.
      EXPECT_EQ(editor->FirstShown(), 0);
      EXPECT_EQ(program.WellIndex(0), 0);
      EXPECT_EQ(knob->Location().top, knobAtTop.top) << c.pictures;
      done = true;
    });
    EXPECT_TRUE(done) << c.pictures;
  }
}

TEST_F(PictTexturesTest, PressingAWellMakesItsPictureCurrentAndFramesItRed) {
  bool done = false;
  RunWithWindow([&](CDocWindow&) {
    AddPictures(12);
    CPictTexturesEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->CurrentWell(), 0);
    // The editor pointer is captured by value because the scripted step may run after this lambda
    // has returned and its locals are gone. The flag can be a reference, since it belongs to the
    // test body, which waits for RunWithWindow.
    Script().PressAt(*editor, "grid 5").Wait(2).Release().Wait(4).Then([editor, &done](CConsole&) {
      EXPECT_EQ(editor->CurrentWell(), 5);
      EXPECT_EQ(editor->GetCurrentPicture(), C3dCImageList::Shared()->At(5));
      // The corner pixel lies on the well's frame: opaque red for the current well, opaque black
      // for the others. Well 0 was current before the press, so checking it too proves that the
      // old frame is redrawn and not just the new one added. The well marks must agree with the
      // frames.
      EXPECT_EQ(editor->Well(5)->Image()->Pixel(0, 0), 0xFFFF0000u);
      EXPECT_EQ(editor->Well(0)->Image()->Pixel(0, 0), 0xFF000000u);
      EXPECT_EQ(editor->Well(5)->Value(CPictTexturesEditor::kWellMark), 1.0);
      EXPECT_EQ(editor->Well(0)->Value(CPictTexturesEditor::kWellMark), 0.0);
      done = true;
    });
  });
  EXPECT_TRUE(done);
}

TEST_F(PictTexturesTest, TotalPasteAddsWithoutAskingAndPictPasteWithoutPictureBeeps) {
  bool done = false;
  RunWithWindow([&](CDocWindow&) {
    CPictTexturesEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    // The odd size identifies the picture later: a width of 3 in the list can be traced to this
    // clipboard image.
    CImage red(3, 2);
    red.SetIVs(0xFFFF0000u);
    ASSERT_TRUE(appl.Controller().ImageClipboard().CopyImage(red));
    // Without a picture "pict paste" goes on without asking, then finds nothing to change.
    const int32_t beeps = Beeps();
    // Level is read before the pastes and compared after each. An unchanged value means that no
    // confirmation was brought up.
    const int32_t level = Level();
    Use("pict paste");
    EXPECT_EQ(Beeps(), beeps + 1);
    EXPECT_EQ(Level(), level) << "no confirmation came up";
    Use("total paste");
    EXPECT_EQ(Level(), level) << "no confirmation came up";
    // The list started empty, so a count of 1 proves the paste added a picture, and At(0) below
    // may be read. The name "Image0" checked further down goes with that first entry.
    ASSERT_EQ(C3dCImageList::Shared()->Count(), 1);
    C3dCImage* added = C3dCImageList::Shared()->At(0);
    EXPECT_EQ(editor->GetCurrentPicture(), added);
    EXPECT_EQ(added->Width(), 3);
    EXPECT_STREQ(added->Name(), "Image0");
    EXPECT_TRUE(editor->Well(0)->IsShown());
    done = true;
  });
  EXPECT_TRUE(done);
}

// With nothing on the clipboard every paste says so at once: no question first, no picture
// added, and no talk of memory.
TEST_F(PictTexturesTest, PastingFromAnEmptyClipboardSaysItHoldsNoPicture) {
  bool done = false;
  RunWithWindow([&](CDocWindow&) {
    AddPictures(1);
    ASSERT_NE(Open(), nullptr);
    // Cleared explicitly so that the outcome does not depend on what the clipboard held when the
    // program started.
    appl.Controller().ImageClipboard().Clear();
    const int32_t level = Level();
    for (const char* paste : {"total paste", "pict paste", "alpha paste"}) {
      SCOPED_TRACE(paste);
      // Messages pile up over the loop, so the count is taken afresh for each paste.
      const size_t told = appl.ErrorMessages().size();
      // Use returns the paste's result code and Tell turns it into the message. Exactly one more
      // message is expected after both calls, so a paste that also reported the failure itself
      // would be caught as a second one.
      appl.Tell(Use(paste));
      EXPECT_EQ(Level(), level) << "a question came up";
      EXPECT_EQ(C3dCImageList::Shared()->Count(), 1);
      ASSERT_EQ(appl.ErrorMessages().size(), told + 1) << "nothing was said";
      EXPECT_EQ(appl.ErrorMessages().back(),
                "The operation could not be completed: the clipboard holds no picture (copy one first) "
                "(error 128).");
    }
    done = true;
  });
  EXPECT_TRUE(done);
}

TEST_F(PictTexturesTest, ConfirmedOperationsWaitForTheDeleteButton) {
  bool done = false;
  RunWithWindow([&](CDocWindow&) {
    AddPictures(3);
    CPictTexturesEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    auto* confirm = dynamic_cast<CDeletePresetDialog*>(appl.Controller().Canvas(kWordDeletePreset));
    ASSERT_NE(confirm, nullptr);
    // The fill works in place: the pointer taken here is read again after the answer and must then
    // show the white pixel.
    C3dCImage* picture = editor->GetCurrentPicture();
    Use("pict white");
    EXPECT_TRUE(confirm->Visible());
    // The mask drops the alpha byte, so that an opaque white 0xFFFFFFFF and a transparent white
    // 0x00FFFFFF both count as already filled. After the answer the whole value is compared, which
    // requires full alpha as well.
    EXPECT_NE(picture->Pixel(0, 0) & 0xFFFFFFu, 0xFFFFFFu) << "nothing before the answer";
    Script().PressAt(*confirm, "delete").Wait(2).Release().Wait(4).Then([picture, confirm, &done](CConsole&) {
      EXPECT_FALSE(confirm->Visible());
      EXPECT_EQ(picture->Pixel(0, 0), 0xFFFFFFFFu);
      done = true;
    });
  });
  EXPECT_TRUE(done);
}

// The question before a fill, a paste or a deletion names that operation and its button says what
// it does; once answered, the dialog asks the preset library's own question again.
TEST_F(PictTexturesTest, EachConfirmationNamesItsOperationAndThenThePresetsQuestionComesBack) {
  struct Case {
    const char* operation;
    const char* title;
    const char* button;  // the picture set of the button that goes ahead
  };
  // The four fills share one button picture set and the two pastes another. The deletion uses the
  // same set as the preset library's question, so for that row it is the title and the question
  // text that show the change.
  const Case cases[] = {
      {"pict white", "Fill Colour White", "delete preset fill"},
      {"pict black", "Fill Colour Black", "delete preset fill"},
      {"alpha white", "Fill Alpha White", "delete preset fill"},
      {"alpha black", "Fill Alpha Black", "delete preset fill"},
      {"pict paste", "Paste Colour", "delete preset paste"},
      {"alpha paste", "Paste Alpha", "delete preset paste"},
      {"delete pict", "Delete Picture", "delete preset delete"},
  };
  bool done = false;
  RunWithWindow([&](CDocWindow&) {
    AddPictures(2);
    CPictTexturesEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    // Something to paste, so that the pastes ask.
    ASSERT_TRUE(appl.Controller().ImageClipboard().CopyImage(CImage(3, 2)));
    auto* confirm = dynamic_cast<CDeletePresetDialog*>(appl.Controller().Canvas(kWordDeletePreset));
    ASSERT_NE(confirm, nullptr);
    // A missing element, or one that is not a text element, gives "(none)" instead of stopping the
    // test, so a failed title comparison prints what was wrong.
    auto text = [&](const char* name) {
      CElement* e = nullptr;
      if (confirm->FindByName(name, &e) != 0) return std::string("(none)");
      auto* t = dynamic_cast<CTxElement*>(e);
      return t ? t->ShownText() : std::string("(none)");
    };
    auto buttonSet = [&] {
      CElement* e = nullptr;
      if (confirm->FindByName("delete", &e) != 0) return std::string("(none)");
      auto* im = dynamic_cast<CImElement*>(e);
      return im ? im->Pictures().Name() : std::string("(none)");
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.operation);
      Use(c.operation);
      ASSERT_TRUE(confirm->Visible());
      EXPECT_EQ(text("delete preset title"), c.title);
      EXPECT_EQ(text("delete preset question").find("preset"), std::string::npos)
          << text("delete preset question");
      EXPECT_EQ(buttonSet(), c.button);
      // Answered with cancel, so neither picture is altered or removed and the last row still has
      // one to delete. The canvas is named because the button belongs to the confirmation dialog,
      // not to the editor. The checks after it make sure the next row starts from the preset
      // wording.
      Use("cancel", CDeletePresetDialog::kCanvasName);
      EXPECT_FALSE(confirm->Visible());
      EXPECT_EQ(text("delete preset title"), "Delete Preset");
      EXPECT_EQ(text("delete preset question"), "Delete the selected presets?");
      EXPECT_EQ(buttonSet(), "delete preset delete");
    }
    done = true;
  });
  EXPECT_TRUE(done);
}

TEST_F(PictTexturesTest, DeletingTheCurrentPictureLeavesNoneUntilTheWellsAreRefilled) {
  bool done = false;
  RunWithWindow([&](CDocWindow&) {
    AddPictures(4);
    CPictTexturesEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    // Well 2 on the first page is the picture at index 2. Picking one from the middle shows that
    // the deletion takes the current picture, not the first or the last.
    editor->PressWell(2);
    C3dCImage* third = C3dCImageList::Shared()->At(2);
    ASSERT_EQ(editor->GetCurrentPicture(), third);
    // The confirmed deletion arrives from the confirmation dialog.
    CElementMessage deleted(CElementMessage::kUsed, "delete pict", nullptr, "delete preset",
                            CElementMessage::kBroadcast);
    // The message is handed straight to the editor, as if the question had been answered, so no
    // dialog has to be driven here.
    EXPECT_EQ(editor->HandleElementMessage(deleted), 0);
    ASSERT_EQ(C3dCImageList::Shared()->Count(), 3);
    // The deleted picture is used only as an address to compare. Don't read through this pointer
    // after the deletion.
    for (int32_t i = 0; i < 3; ++i) EXPECT_NE(C3dCImageList::Shared()->At(i), third);
    // Refilling made the first well current.
    EXPECT_EQ(editor->CurrentWell(), 0);
    EXPECT_EQ(editor->GetCurrentPicture(), C3dCImageList::Shared()->At(0));
    done = true;
  });
  EXPECT_TRUE(done);
}

TEST_F(PictTexturesTest, RenamingRefusesAnEmptyOrBlankNameAndKeepsThePromptUp) {
  bool done = false;
  RunWithWindow([&](CDocWindow&) {
    AddPictures(2);
    CPictTexturesEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    Use("rename pict");
    auto* prompt = dynamic_cast<CSaveNewTextureDialog*>(appl.Controller().Canvas(kWordSaveNewTexture));
    ASSERT_NE(prompt, nullptr);
    ASSERT_TRUE(prompt->Visible());
    EXPECT_STREQ(prompt->Field()->GetText(), editor->GetCurrentPicture()->Name());
    // The prompt says how long a name may be, and when it refuses an empty one, why.
    CElement* info = nullptr;
    ASSERT_EQ(prompt->FindByName("save info text", &info), 0);
    auto* infoText = dynamic_cast<CTxElement*>(info);
    ASSERT_NE(infoText, nullptr);
    EXPECT_NE(infoText->ShownText().find("31 characters"), std::string::npos) << infoText->ShownText();
    // A name of nothing but spaces is no name either: it would show as an empty well. Refused,
    // the field shows the picture's name again, all selected, so the next name typed replaces it
    // rather than follow the refused blanks.
    const std::string old = editor->GetCurrentPicture()->Name();
    for (const char* none : {"", "   "}) {
      prompt->Field()->SetText(none);
      // Everything is selected before the refusal, so the selection checked further down has to be
      // set again for the restored name rather than left over from the blanks.
      prompt->Field()->SetSelection(CEditField::kSelectAll, CEditField::kSelectAll);
      const int32_t beeps = Beeps();
      Use("save ok", "save new texture");
      EXPECT_EQ(Beeps(), beeps + 1) << '"' << none << '"';
      EXPECT_TRUE(prompt->Visible()) << '"' << none << '"';
      EXPECT_NE(infoText->ShownText().find("needs a name"), std::string::npos) << infoText->ShownText();
      EXPECT_EQ(editor->GetCurrentPicture()->Name(), old);
      EXPECT_EQ(prompt->Field()->GetText(), old) << '"' << none << '"';
      // Both start at -1, a value the checks below reject, so a GetSel that fills in nothing can't
      // pass. For a restored name of six letters they must come back as 0 and 6.
      int32_t from = -1, to = -1;
      prompt->Field()->Window()->GetSel(from, to);
      EXPECT_EQ(from, 0) << '"' << none << '"';
      EXPECT_EQ(to, int32_t(old.size())) << '"' << none << '"';
    }
    // This types over the selection left by the last refusal. The name ends up as exactly "Gravel"
    // only because the whole old name was still selected. With the caret at the end, the new text
    // would have been added to the old name.
    prompt->Field()->Window()->ReplaceSel("Gravel");
    Use("save ok", "save new texture");
    EXPECT_FALSE(prompt->Visible());
    EXPECT_STREQ(editor->GetCurrentPicture()->Name(), "Gravel");
    done = true;
  });
  EXPECT_TRUE(done);
}

TEST_F(PictTexturesTest, RequestersHearTheAnswer) {
  struct Case {
    const char* requester;
    bool cancel;
    bool defaultMaterialTakesPicture;
  };
  // Only the document window's request puts the picture into the current material, and that must
  // have happened by the time the answer goes out. The other requesters get the answer while that
  // material is untouched. The light editor appears twice to cover both answers, flag 0 for OK and
  // 1 for Cancel.
  const Case cases[] = {{"doc window", false, true},
                        {"mat comp", false, false},
                        {"edit light", false, false},
                        {"edit light", true, false}};
  for (const Case& c : cases) {
    PictTexturesProgram program;
    bool done = false;
    program.RunWithWindow([&](CDocWindow& w) {
      // Width and height differ, so an answer with the two swapped would not match the expected 40
      // by 20.
      AddPictures(2, 40, 20);
      CPictTexturesEditor* editor = program.Editor();
      ASSERT_NE(editor, nullptr);
      const C3dCImage* second = C3dCImageList::Shared()->At(1);
      bool materialBeforeAnswer = false;
      int32_t answers = 0, flag = -1;
      QPoint size{};
      program.recorder->onMessage = [&](CElementMessage& m) {
        // The recorder hears other messages too. Only those that bear the requester's name and the
        // picture editor's group count as an answer.
        if (!m.NameIs(c.requester) || !m.GroupIs("picttextures")) return;
        ++answers;
        flag = m.AnswerFlag();
        size = m.point1;
        // Sampled while the answer is being delivered, not after the dialog closes: the order is
        // the point, since a requester may look at the material as soon as it hears the answer.
        materialBeforeAnswer = PictureOf(w.CurrentMaterial()) == second;
      };
      program.peers.RequestPicture(c.requester);
      ASSERT_TRUE(editor->Visible()) << c.requester;
      editor->PressWell(1);
      program.Use(c.cancel ? "cancel" : "ok");
      EXPECT_FALSE(editor->Visible());
      EXPECT_EQ(answers, 1) << c.requester;
      EXPECT_EQ(flag, c.cancel ? 1 : 0) << c.requester;
      // The size is part of the answer for OK only. After a Cancel nothing is expected of it.
      if (!c.cancel) {
        EXPECT_EQ(size, (QPoint{40, 20})) << c.requester;
      }
      EXPECT_EQ(materialBeforeAnswer, c.defaultMaterialTakesPicture) << c.requester;
      // The requester must be forgotten with the answer, or the next opening from the menu would
      // still act for the old one.
      EXPECT_EQ(editor->Requester(), "");
      done = true;
    });
    EXPECT_TRUE(done) << c.requester;
  }
}

TEST_F(PictTexturesTest, NestedRequesterGetsResultAndPicture) {
  for (const bool cancel : {true, false}) {
    PictTexturesProgram program;
    bool done = false;
    // On a heartbeat, so that the scripted step fires inside the nested loop.
    program.RunOnHeartbeat([&](CDocWindow&) {
      AddPictures(3);
      CPictTexturesEditor* editor = program.Editor();
      ASSERT_NE(editor, nullptr);
      // The button is used once the nested loop runs.
      program.headless->Schedule(QuorlClock::Milliseconds() + 50, [&](CConsole&) {
        // This step has to be scheduled before RunNested is called, because that call does not
        // return until the dialog is answered. For the same reason the references captured here
        // stay valid: the enclosing lambda is still on the stack when the step runs.
        editor->PressWell(2);
        program.Use(cancel ? "cancel" : "ok");
      });
      C3dCImage* picked = nullptr;
      const int32_t result = editor->RunNested("terrain editor", picked);
      // The result tells the two endings apart, 24 for Cancel and 0 for OK, and the picture must
      // agree with it: null after Cancel, the one from well 2 after OK.
      EXPECT_EQ(result, cancel ? 24 : 0);
      EXPECT_EQ(picked, cancel ? nullptr : C3dCImageList::Shared()->At(2));
      EXPECT_FALSE(editor->Visible());
      done = true;
    });
    EXPECT_TRUE(done) << cancel;
  }
}

TEST_F(PictTexturesTest, OkWithoutRequesterGivesTheSelectionThePictureWithOneUndo) {
  bool done = false;
  RunWithWindow([&](CDocWindow& w) {
    AddPictures(2);
    w.Selection().Clear();
    C3dObject* a = AddSelectedCube(w);
    C3dObject* b = AddSelectedCube(w);
    C3dObject* group = nullptr;
    // Grouping puts both cubes inside one object, so the checks on a and b show that OK reaches
    // the members of a group.
    ASSERT_EQ(w.GroupSelection(&group), 0);
    ASSERT_NE(group, nullptr);
    // A camera joins the selection when the window has one. OK must still return 0 and dress the
    // cubes with it there.
    if (C3dBaseCamera* camera = w.Camera(CDocWindow::kMainCamera)) w.Selection().Add(camera, false);
    // A value set by hand on one cube before OK. It has to come back with the undo, which shows
    // that the earlier material itself is restored and not a default one.
    a->Material()->ColorChannel(1).value[0] = 0.25f;
    CPictTexturesEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    editor->PressWell(1);
    const C3dCImage* second = C3dCImageList::Shared()->At(1);
    EXPECT_EQ(Use("ok"), 0);
    EXPECT_EQ(PictureOf(a->Material()), second);
    EXPECT_EQ(PictureOf(b->Material()), second);
    EXPECT_TRUE(a->Material()->Flags() & C3dBaseMaterial::kClear);
    // Slot A of the diffuse, ambient and transparency channels shows it.
    for (int32_t channel : {C3dBaseMaterial::kAmbientColor, C3dBaseMaterial::kTrans}) {
      EXPECT_EQ(a->Material()->GetChannelTexture(channel, 0), DiffuseTexture(a->Material())) << channel;
      // Only the top four bits of the driver are compared. A value of 0x10000003 passes and
      // 0x20000003 fails, so the lower bits are free to vary.
      EXPECT_EQ(a->Material()->Channel(channel).driver & 0xF0000000u, 0x10000000u) << channel;
    }
    EXPECT_EQ(PictureOf(w.CurrentMaterial()), second);
    // A single undo has to take the picture off both cubes. If OK recorded one step for each
    // object, one of the two would still carry it.
    ASSERT_EQ(w.EditCommand(MakeFourCC("undo")), 0);
    EXPECT_EQ(PictureOf(a->Material()), nullptr);
    EXPECT_EQ(PictureOf(b->Material()), nullptr);
    EXPECT_FLOAT_EQ(a->Material()->ColorChannel(1).value[0], 0.25f);
    done = true;
  });
  EXPECT_TRUE(done);
}

// Without a selection OK dresses only the objects made next; Cancel changes no material at all.
TEST_F(PictTexturesTest, OkWithoutSelectionGivesOnlyNewObjectsThePictureAndCancelNothing) {
  for (const char* answer : {"ok", "cancel"}) {
    PictTexturesProgram program;
    bool done = false;
    program.RunWithWindow([&](CDocWindow& w) {
      AddPictures(2);
      w.Selection().Clear();
      C3dObject* cube = AddSelectedCube(w);
      // The helper selects the cube it makes, so the selection is cleared again. The cube then
      // stands by as an object OK must leave alone.
      w.Selection().Clear();
      CPictTexturesEditor* editor = program.Open();
      ASSERT_NE(editor, nullptr);
      editor->PressWell(0);
      // Compared as a std::string, because == on two char pointers would compare addresses and not
      // the text.
      const bool ok = std::string(answer) == "ok";
      EXPECT_EQ(program.Use(answer), 0) << answer;
      EXPECT_EQ(PictureOf(cube->Material()), nullptr) << answer;
      // For Cancel the current material is expected to have no picture, so this also relies on the
      // program starting with a picture-free one.
      EXPECT_EQ(PictureOf(w.CurrentMaterial()), ok ? C3dCImageList::Shared()->At(0) : nullptr) << answer;
      done = true;
    });
    EXPECT_TRUE(done) << answer;
  }
}

TEST_F(PictTexturesTest, StatusLineNamesTheElementOrThePictureOrCountsThem) {
  bool done = false;
  RunWithWindow([&](CDocWindow& w) {
    AddPictures(12);
    // A selected cube is needed for the OK line expected below. With nothing selected, that line
    // has a different wording.
    AddSelectedCube(w);
    C3dCImageList::Shared()->At(3)->SetName("Granite");
    // Names are kept in the Mac set (as a rename stores them) and shown in the Windows set.
    C3dCImageList::Shared()->At(4)->SetName(WindowsToMac("Fels \xFCnd W\xE4ld").c_str());
    CPictTexturesEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->StatusText(), "12 pictures");
    CElement* ok = nullptr;
    ASSERT_EQ(editor->FindByName("ok", &ok), 0);
    CElement* cancel = nullptr;
    ASSERT_EQ(editor->FindByName("cancel", &cancel), 0);
    struct Case {
      CElement* hover;
      const char* expected;
    };
    // The hex escapes end where they do because n and l are not hex digits. A letter from a to f
    // put right after one would be read as part of the escape.
    const Case cases[] = {
        // OK puts a plain material carrying the picture in place of the selection's whole
        // material; Undo takes it back from the selection, new objects keep getting it.
        {ok,
         "Replace the selection's and new objects' material with a plain one carrying the picture "
         "(Ctrl+Z restores the selection only)"},
        // Fills, pastes and inverts act on the pictures at once: Cancel does
        // not take them back, and says so.
        {cancel, "Close without choosing a picture: no material changes; edits to the pictures stay"},
        {editor->Well(3), "Granite"},
        {editor->Well(4), "Fels \xFCnd W\xE4ld"},
        {nullptr, "12 pictures"}};
    // The rows run in order on one open dialog. The last, with nothing under the pointer, shows
    // that the line goes back to the count instead of keeping the last name.
    for (const Case& c : cases) {
      editor->UpdateHoverStatus(c.hover);
      EXPECT_EQ(editor->StatusText(), c.expected);
    }
    done = true;
  });
  EXPECT_TRUE(done);
}

// OK's help line says what OK does for whoever opened the dialog: a tray's Pict or Deep takes the
// picture into that tray only, which is not what OK does when opened from the Objects menu. From
// the Objects menu with nothing selected, OK dresses the objects made next only.
TEST_F(PictTexturesTest, OkHelpLineSaysWhatOkDoesForWhoeverOpenedIt) {
  struct Case {
    const char* requester;  // null: the Objects menu
    bool selected;          // a cube selected when the dialog opens
    const char* expected;
  };
  const Case cases[] = {
      {"mat comp", false,
       "Put the current picture in the material editor's tray (the objects get it with that "
       "editor's OK)"},
      {"doc window", false,
       "Make a picture object of the current picture's shape; new objects get the picture too"},
      {"edit light", false, "Use the current picture as the light's gel"},
      {"terrain editor", false, "Make the terrain's heights from the current picture's greys"},
      {nullptr, true,
       "Replace the selection's and new objects' material with a plain one carrying the picture "
       "(Ctrl+Z restores the selection only)"},
      {nullptr, false, "Nothing is selected: give new objects a plain material carrying the picture"},
  };
  bool done = false;
  RunWithWindow([&](CDocWindow& w) {
    AddPictures(2);
    for (const Case& c : cases) {
      // Cubes from earlier rows stay in the document, so the selection is what has to be reset for
      // each row to mean what it says.
      w.Selection().Clear();
      if (c.selected) AddSelectedCube(w);
      CPictTexturesEditor* editor = nullptr;
      // Rows with a requester open the dialog on its behalf through the peers. The menu rows use
      // Open, which leaves no requester, and there the wording depends on the selection.
      if (c.requester) {
        ASSERT_EQ(peers.ShowPicturesFor(c.requester, nullptr), 0) << c.requester;
        editor = Editor();
      } else {
        editor = Open();
      }
      ASSERT_TRUE(editor && editor->Visible());
      CElement* ok = nullptr;
      ASSERT_EQ(editor->FindByName("ok", &ok), 0);
      editor->UpdateHoverStatus(ok);
      EXPECT_EQ(editor->StatusText(), c.expected) << (c.requester ? c.requester : "Objects menu");
      // Cancelling closes the dialog and drops the requester, so the next row does not inherit it.
      // The menu rows at the end depend on this.
      ASSERT_EQ(Use("cancel"), 0);
      ASSERT_FALSE(editor->Visible());
    }
    done = true;
  });
  EXPECT_TRUE(done);
}

// Opened with no picture, the status line counts them at once (a new user's first sight of the
// dialog), and pictures loaded afterwards are counted too.
TEST_F(PictTexturesTest, StatusLineCountsThePicturesFromTheStartEvenWithNone) {
  bool done = false;
  RunWithWindow([&](CDocWindow&) {
    CPictTexturesEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->StatusText(), "0 pictures");
    Use("cancel");
    AddPictures(1);
    editor = Open();
    ASSERT_NE(editor, nullptr);
    // One picture takes the singular, while zero and three take the plural.
    EXPECT_EQ(editor->StatusText(), "1 picture");
    // Pictures added while the dialog is up are counted at the next look at the pointer, which
    // the heartbeat takes while the dialog is up.
    EXPECT_FALSE(editor->IgnoresHeartbeat(nullptr));
    AddPictures(2);
    // Called directly in place of a heartbeat. The line must count afresh from the shared list, 1
    // + 2 = 3, since nothing told the editor about the new pictures.
    editor->UpdateHoverStatus(nullptr);
    EXPECT_EQ(editor->StatusText(), "3 pictures");
    done = true;
  });
  EXPECT_TRUE(done);
}

TEST_F(PictTexturesTest, TheCreatePalettesPictureButtonMakesAFaceOfThePicturesShape) {
  bool done = false;
  RunWithWindow([&](CDocWindow& w) {
    AddPictures(1, 60, 20);
    // Counted before the press, so the check after OK does not depend on how many objects a new
    // document has.
    const uint32_t objects = w.ObjectTable().Count();
    CElementMessage press(CElementMessage::kUsed, "2d pict", nullptr, "create palette",
                          CElementMessage::kBroadcast);
    appl.Controller().Function().Broadcast(press);
    CPictTexturesEditor* editor = Editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->Visible());
    // The button sits on the create palette, but the request is made in the document window's
    // name. That is why OK makes an object and also gives the picture to the current material.
    EXPECT_EQ(editor->Requester(), "doc window");
    Use("ok");
    EXPECT_FALSE(editor->Visible());
    EXPECT_EQ(w.ObjectTable().Count(), objects + 1);
    EXPECT_EQ(PictureOf(w.CurrentMaterial()), C3dCImageList::Shared()->At(0));
    done = true;
  });
  EXPECT_TRUE(done);
}

TEST_F(PictTexturesTest, APictureListReplacedByANewDocumentLeavesNoCurrentPicture) {
  bool done = false;
  RunWithWindow([&](CDocWindow&) {
    AddPictures(3);
    CPictTexturesEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(peers.CurrentPicture(), nullptr);
    // The dialog is closed before the list is replaced, so that opening it again below has to
    // refill the wells from the new list.
    editor->EndModal();
    ASSERT_EQ(C3dCImageList::CreateShared(), 0);
    EXPECT_EQ(peers.CurrentPicture(), nullptr);
    // Brought up again by its message, it shows the new (empty) list.
    CElementMessage open(CElementMessage::kUsed, CPictTexturesEditor::kCanvasName, nullptr, "mat comp",
                         CElementMessage::kBroadcast);
    // The result is 26 although the dialog does come up: with an empty list, a nonzero result does
    // not mean that opening failed. Filling without a picture gives the same code below, with one
    // beep.
    EXPECT_EQ(editor->HandleElementMessage(open), 26);
    EXPECT_TRUE(editor->Visible());
    EXPECT_FALSE(editor->Well(0)->IsShown());
    const int32_t beeps = Beeps();
    EXPECT_EQ(editor->FillColour(0), 26);
    EXPECT_EQ(Beeps(), beeps + 1);
    done = true;
  });
  EXPECT_TRUE(done);
}

// The light editor's Picture Gel button in a document without pictures, before this dialog was
// ever brought up: the dialog comes up empty for the light editor, with no error.
TEST_F(PictTexturesTest, TheLightEditorsPictureGelBringsItUpWithNoPictures) {
  // The starting values are ones the checks at the end reject, so they do the work of the done
  // flag: if the lambda stops early, the test fails.
  int32_t result = -1;
  bool shown = false, wellShown = true;
  std::string requester;
  RunWithWindow([&](CDocWindow& w) {
    C3dLight* cone = dynamic_cast<C3dLight*>(C3dConeLight::Create());
    ASSERT_NE(cone, nullptr);
    ASSERT_EQ(w.Model().Elements().Add(cone), 0);
    ASSERT_EQ(w.RebuildObjectLists(true), 0);
    w.Selection().Add(cone, false);
    Use("edit light", "doc window");
    CPaletteCanvas* light = appl.Controller().Canvas(kWordLightEditor);
    ASSERT_TRUE(light && light->Visible());
    result = Use(CPictTexturesEditor::kCanvasName, "edit light");
    shown = Editor()->Visible();
    // Read only when the dialog is up. Otherwise the value stays true and the check on it fails
    // along with the one on the dialog.
    if (shown) wellShown = Editor()->Well(0)->IsShown();
    requester = Editor()->Requester();
  });
  EXPECT_EQ(result, 26);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(wellShown);
  EXPECT_EQ(requester, "edit light");
}
