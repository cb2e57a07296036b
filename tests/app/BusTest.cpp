#include <gtest/gtest.h>

#include "ControllerFixture.h"
#include "app/CUICommandFunction.h"
#include "quorl/QuorlClock.h"

namespace {

// ---- The bus on its own -------------------------------------------------------------------

struct Member {
  std::vector<std::string>* seen;
  std::string name;
  int32_t answer;
};

int32_t MemberProc(void* data, CCFEntryParms* parms) {
  auto* m = static_cast<Member*>(data);
  m->seen->push_back(m->name + ":" + static_cast<CElementMessage*>(parms)->elementName);
  return m->answer;
}

TEST(MessageBus, BroadcastStopsAtTheFirstNonZeroAnswer) {
  struct Case {
    int32_t answers[3];
    int32_t result;
    size_t visited;
  };
  const Case cases[] = {{{0, 0, 0}, 0, 3}, {{0, 26, 0}, 26, 2}, {{24, 0, 0}, 24, 1}, {{0, 0, 5}, 5, 3}};
  for (const Case& c : cases) {
    CUICommandFunction bus;
    std::vector<std::string> seen;
    Member m[3] = {{&seen, "a", c.answers[0]}, {&seen, "b", c.answers[1]}, {&seen, "c", c.answers[2]}};
    for (Member& x : m) ASSERT_TRUE(AddCommandMember(bus, &x, &MemberProc));
    CElementMessage msg(CElementMessage::kUsed, "ping", nullptr, nullptr, CElementMessage::kBroadcast);
    EXPECT_EQ(bus.Broadcast(msg), c.result);
    ASSERT_EQ(seen.size(), c.visited);
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], m[i].name + ":ping") << "join order";
  }
}

TEST(MessageBus, DeferredQueueRunsUntilAMessageIsAnswered) {
  QuorlClock::UseVirtual(1000);
  CUICommandFunction bus;
  std::vector<std::string> seen;
  // Answers 26 to "handled ..." messages, 0 to the rest.
  struct Handler {
    std::vector<std::string>* seen;
    static int32_t Proc(void* data, CCFEntryParms* p) {
      auto* h = static_cast<Handler*>(data);
      const std::string name = static_cast<CElementMessage*>(p)->elementName;
      h->seen->push_back(name);
      return name.rfind("handled", 0) == 0 ? 26 : 0;
    }
  } handler{&seen};
  ASSERT_TRUE(AddCommandMember(bus, &handler, &Handler::Proc));
  for (const char* n : {"handled one", "handled two", "ignored", "handled three"})
    ASSERT_TRUE(bus.Defer(CElementMessage(CElementMessage::kUsed, n, nullptr, nullptr, 1)));
  struct Pass {
    int32_t result;
    std::vector<std::string> seen;
  };
  const Pass passes[] = {{26, {"handled one"}},
                         {26, {"handled two"}},
                         {26, {"ignored", "handled three"}},  // an unanswered one does not hold the next
                         {0, {}}};
  for (const Pass& p : passes) {
    seen.clear();
    const uint32_t before = QuorlClock::Milliseconds();
    EXPECT_EQ(bus.RunDeferredMessages(), p.result);
    EXPECT_EQ(seen, p.seen);
    if (p.seen.empty()) {
      EXPECT_EQ(QuorlClock::Milliseconds() - before, 10u) << "an empty queue sleeps 10 ms";
    }
  }
  QuorlClock::UseReal();
}

TEST(MessageBus, HandlersMayQueueWhileTheQueueRuns) {
  CUICommandFunction bus;
  struct Requeuer {
    CUICommandFunction* bus;
    int calls = 0;
    static int32_t Proc(void* data, CCFEntryParms* p) {
      auto* r = static_cast<Requeuer*>(data);
      if (++r->calls == 1) {
        CElementMessage follow(CElementMessage::kUsed, "follow", nullptr, nullptr, 1);
        r->bus->Defer(follow);
      }
      (void)p;
      return 0;
    }
  } r{&bus};
  ASSERT_TRUE(AddCommandMember(bus, &r, &Requeuer::Proc));
  ASSERT_TRUE(bus.Defer(CElementMessage(CElementMessage::kUsed, "first", nullptr, nullptr, 1)));
  EXPECT_EQ(bus.RunDeferredMessages(), 0);
  EXPECT_EQ(r.calls, 2);
  EXPECT_EQ(bus.QueuedMessages(), 0u);
}

TEST(ElementMessage, NamesReadEmptyAndCopiesPointAtTheirOwnEmptyText) {
  CElementMessage m(CElementMessage::kNotify, nullptr, nullptr, nullptr, 0);
  for (const char* n : {m.elementName, m.className, m.groupName}) EXPECT_STREQ(n, "");
  EXPECT_TRUE(m.IsOwnEmpty(m.groupName));
  m.data[0] = MakeFourCC("rprt");
  CUICommandFunction bus;
  ASSERT_TRUE(bus.Defer(m));
  const CElementMessage& queued = bus.QueuedMessage(0);
  EXPECT_TRUE(queued.IsOwnEmpty(queued.elementName)) << "the queued copy does not point into the source";
  EXPECT_FALSE(m.IsOwnEmpty(queued.elementName));
  EXPECT_EQ(queued.GetCode(), int32_t(MakeFourCC("rprt")));
  CElementMessage named(CElementMessage::kUsed, "save", nullptr, "save changes", 1);
  const CElementMessage copy = named;
  EXPECT_EQ(copy.elementName, named.elementName) << "real names are shared, not copied";
}

TEST(MessageBus, RemovingAnOutsiderChangesNothing) {
  CUICommandFunction bus;
  std::vector<std::string> seen;
  Member a{&seen, "a", 0}, stranger{&seen, "s", 0};
  ASSERT_TRUE(AddCommandMember(bus, &a, &MemberProc));
  EXPECT_FALSE(AddCommandMember(bus, &a, &MemberProc)) << "a member joins once";
  EXPECT_FALSE(RemoveCommandMember(bus, &stranger));
  EXPECT_EQ(bus.MemberCount(), 1);
  EXPECT_TRUE(RemoveCommandMember(bus, &a));
  EXPECT_FALSE(RemoveCommandMember(bus, &a));
  EXPECT_EQ(bus.MemberCount(), 0);
}

TEST(MessageBus, MembersLeavingMidRoundAreSkipped) {
  CUICommandFunction bus;
  std::vector<std::string> seen;
  Member b{&seen, "b", 0};
  struct Remover {
    CUICommandFunction* bus;
    Member* victim;
    static int32_t Proc(void* data, CCFEntryParms*) {
      auto* r = static_cast<Remover*>(data);
      RemoveCommandMember(*r->bus, r->victim);
      return 0;
    }
  } remover{&bus, &b};
  ASSERT_TRUE(AddCommandMember(bus, &remover, &Remover::Proc));
  ASSERT_TRUE(AddCommandMember(bus, &b, &MemberProc));
  CElementMessage msg(CElementMessage::kUsed, "x", nullptr, nullptr, 1);
  EXPECT_EQ(bus.Broadcast(msg), 0);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(bus.MemberCount(), 1);
}

// ---- Building the canvases -----------------------------------------------------------------

using Building = ControllerTest;

TEST_F(Building, CanvasesJoinTheBusInBuildOrderWithTheFilterLast) {
  Stubs({kWordTimePalette, kWordNanoEditor, kWordDocWindow, kWordFamilyEditor, kWordSaveChanges,
         kWordControlPalette, kWordDocSetup, kWordPrefsDialog, kWordSkyFogPalette});
  ASSERT_EQ(Build(), 0);
  const std::vector<int32_t> order = {kWordFamilyEditor,  kWordSaveChanges, kWordDocWindow,
                                      kWordNanoEditor,    kWordDocSetup,    kWordControlPalette,
                                      kWordSkyFogPalette, kWordTimePalette, kWordPrefsDialog};
  EXPECT_EQ(ui.BuildOrder(), order);
  // Canvases sharing a resource file share its environment; unbuilt words open no file.
  EXPECT_EQ(Stub(kWordNanoEditor)->Environment(), Stub(kWordDocWindow)->Environment());
  EXPECT_NE(ui.Environment(3), nullptr);
  EXPECT_EQ(ui.Environment(kWordEditPalette + 1), nullptr);
  journal.clear();
  CElementMessage nobody(CElementMessage::kNotify, "nobody", nullptr, nullptr, 1);
  EXPECT_EQ(ui.Function().Broadcast(nobody), 0);
  ASSERT_EQ(journal.size(), order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    std::string expected(1, 'w');
    expected += std::to_string(order[i]);
    expected += ":nobody";
    EXPECT_EQ(journal[i], expected);
  }
  // The filter answers "reset palettes"; a canvas built afterwards joins behind it.
  StubCanvas late(ui.Function(), nullptr, "late");
  journal.clear();
  CElementMessage reset(CElementMessage::kUsed, "reset palettes", nullptr, nullptr, 1);
  EXPECT_EQ(ui.Function().Broadcast(reset), kResultHandled);
  EXPECT_EQ(journal.size(), order.size());
  EXPECT_TRUE(late.received.empty());
  // The calls of the start-up on the document, palettes and editors, in order.
  EXPECT_EQ(peers.Count("InitializeDocument"), 1u);
  EXPECT_EQ(peers.Count("LoadMoonImage"), 1u);
  EXPECT_EQ(peers.Count("ConnectCanvases"), 1u);
}

TEST_F(Building, PreloadsStopAfter600TicksOrAQueuedClick) {
  struct Case {
    const char* what;
    uint32_t delayMs;  // spent while building the first canvas
    bool click;
    bool preloaded;
  };
  const Case cases[] = {{"fast machine", 0, false, true},
                        {"slow machine", 10100, false, false},
                        {"just in time", 9900, false, true},
                        {"a click", 0, true, false}};
  for (const Case& c : cases) {
    onBuild[kWordFamilyEditor] = [&c](StubCanvas&) {
      QuorlClock::Advance(c.delayMs);
      if (c.click) {
        CEvent press;
        press.kind = CEvent::kButtonDown;
        press.where = {5, 5};
        CConsole::Console()->Post(press);
      }
    };
    Stubs({kWordFamilyEditor, kWordDocWindow, kWordDocSetup, kWordObjAttrsEditor, kWordMaterialEditor,
           kWordSkyPresets, kWordReplicate});
    ASSERT_EQ(Build(), 0) << c.what;
    for (int32_t w : {kWordDocSetup, kWordObjAttrsEditor, kWordMaterialEditor, kWordSkyPresets})
      EXPECT_EQ(Stub(w)->IsSetUp(), c.preloaded) << c.what << " word " << w;
    EXPECT_TRUE(Stub(kWordDocWindow)->IsSetUp()) << "set up at once in any case";
    EXPECT_FALSE(Stub(kWordReplicate)->IsSetUp()) << "waits for first use";
    ui.ShutDown();
  }
}

TEST_F(Building, AFailedSetUpIsRetriedOnTheNextUse) {
  onBuild[kWordReplicate] = [](StubCanvas& c) { c.failSetUps = 1; };
  Stubs({kWordReplicate});
  ASSERT_EQ(Build(), 0);
  StubCanvas* dialog = Stub(kWordReplicate);
  EXPECT_EQ(dialog->EnsureSetUp(), 13);
  EXPECT_FALSE(dialog->IsSetUp());
  EXPECT_EQ(dialog->EnsureSetUp(), 0);
  EXPECT_EQ(dialog->EnsureSetUp(), 0);
  EXPECT_EQ(dialog->setUps, 2);
  EXPECT_EQ(dialog->seenEnv, ui.Environment(38));
}

TEST_F(Building, AnInvalidOrFailingCanvasStopsTheBuild) {
  onBuild[kWordControlPalette] = [](StubCanvas& c) { c.failSetUps = 5; };
  Stubs({kWordDocWindow, kWordControlPalette, kWordTimePalette});
  EXPECT_EQ(Build(), 13);
  EXPECT_EQ(ui.Canvas(kWordTimePalette), nullptr) << "nothing is built after the failure";
}

// ---- The canvas base -----------------------------------------------------------------------

using CanvasBase = ControllerTest;

TEST_F(CanvasBase, AModalDialogShutsTheOtherCanvasesOut) {
  Stubs({kWordControlPalette, kWordPrefsDialog});
  ASSERT_EQ(Build(), 0);
  StubCanvas* palette = Stub(kWordControlPalette);
  palette->SetLocation({100, 100, 220, 180});
  palette->Show();
  const auto click = [&] {
    CEvent press;
    press.kind = CEvent::kButtonDown;
    press.where = {150, 150};
    return palette->HandleButtonDown(press);
  };
  EXPECT_NE(click(), kResultHandled);
  EXPECT_EQ(headless->Beeps(), 0);
  Stub(kWordPrefsDialog)->BringUpModal(false);
  EXPECT_EQ(ui.Function().ModalLevel(), 1);
  EXPECT_EQ(click(), kResultHandled);
  EXPECT_EQ(headless->Beeps(), 1) << "refused with a beep";
  EXPECT_EQ(palette->clicks, 1);
  CEvent key;
  key.kind = CEvent::kKeyDown;
  key.key = 'A';
  EXPECT_EQ(palette->HandleKeyDown(key), 0) << "keys are ignored";
  Stub(kWordPrefsDialog)->EndModal();
  EXPECT_NE(click(), kResultHandled);
  EXPECT_EQ(palette->clicks, 2) << "reacts again";
  EXPECT_EQ(headless->Beeps(), 1);
}

TEST_F(CanvasBase, ShadowedPaletteGrowsOnceAndItsStripsDarkenWhatLiesBeneath) {
  CResourceEnv env(CFileSp(data + "/application.dat"), CFile::kPermRead);
  CPaletteShadows shadows;
  ASSERT_EQ(shadows.Load(env), 0);
  CConsole& console = appl.Console();
  // What lies beneath: a canvas of one colour, then another.
  StubCanvas under(ui.Function(), nullptr, "under", {150, 150, 450, 400});
  under.SetBkColor(0xFFC04020u);
  under.Show();
  StubCanvas palette(ui.Function(), nullptr, "shadowed", {200, 200, 300, 260});
  palette.SetBkColor(0xFFC9CFD6u);
  palette.Shadows(true);
  palette.SetShadows(&shadows);
  palette.Show();
  const QRect grown = palette.Location();
  EXPECT_EQ(grown.Width(), 100 + shadows.Image(CPaletteShadows::kRightShadow)->Width());
  EXPECT_EQ(grown.Height(), 60 + shadows.Image(CPaletteShadows::kBottomShadow)->Height());
  ASSERT_NE(palette.RightShadowMask(), nullptr);
  ASSERT_NE(palette.BottomShadowMask(), nullptr);
  EXPECT_TRUE(palette.HasSavedScreen());
  palette.Hide();
  EXPECT_FALSE(palette.HasSavedScreen());
  palette.Show();
  EXPECT_EQ(palette.Location(), grown) << "a second Show does not grow";
  under.Invalidate();
  console.Update();
  const int32_t y = grown.bottom - 20;  // beside the palette, below the top band
  auto red = [&](int32_t x, int32_t py) { return (console.Image().Pixel(x, py) >> 16) & 0xFF; };
  auto channels = [&](int32_t x, int32_t py) { return console.Image().Pixel(x, py) & 0xFFFFFF; };
  EXPECT_EQ(channels(250, 230), 0xC9CFD6u) << "the palette itself";
  for (int32_t x = 300; x < grown.right; ++x) {
    SCOPED_TRACE(x);
    EXPECT_NE(channels(x, y), 0xC9CFD6u) << "not the palette's own colour";
    EXPECT_LE(red(x, y), 0xC0u);
    EXPECT_GT(red(x, y), 0u);
    EXPECT_EQ(console.Image().Pixel(x, y) & 0xFF, (console.Image().Pixel(x, y) >> 8 & 0xFF) / 2)
        << "the colour beneath, darkened evenly";
  }
  EXPECT_LT(red(300, y), red(grown.right - 1, y)) << "darker near the palette";
  EXPECT_LT(red(250, grown.bottom - 6), 0xC0u) << "the bottom strip too";
  // What lies beneath changes: the strips follow at the next composition.
  under.SetBkColor(0xFF20C040u);
  under.Invalidate();
  console.Update();
  EXPECT_EQ(red(grown.right - 3, y),
            0x20u * (palette.RightShadowMask()->Pixel(3, y - grown.top) & 0xFF) / 255);
  EXPECT_GT((console.Image().Pixel(grown.right - 3, y) >> 8) & 0xFF, 0x40u);
  EXPECT_LT((console.Image().Pixel(300, y) >> 8) & 0xFF, 0xC0u);
  palette.Hide();
  console.Update();
  EXPECT_EQ(channels(300, y), 0x20C040u) << "uncovered again";
}

// A shadowed canvas the controller builds grows by the controller's shadow pictures once they are
// read; before that it shows without shadows.
TEST_F(CanvasBase, BuiltCanvasesDrawTheControllersShadows) {
  onBuild[kWordControlPalette] = [](StubCanvas& c) { c.Shadows(true); };
  onBuild[kWordCreatePalette] = [](StubCanvas& c) { c.Shadows(true); };
  Stubs({kWordControlPalette, kWordCreatePalette});
  ASSERT_EQ(Build(), 0);
  StubCanvas* bare = Stub(kWordCreatePalette);
  bare->SetLocation({0, 0, 100, 60});
  bare->Show();
  EXPECT_EQ(bare->ShadowMargins(), (QPoint{0, 0})) << "no pictures read yet";

  CResourceEnv env(CFileSp(data + "/application.dat"), CFile::kPermRead);
  ASSERT_EQ(ui.Shadows().Load(env), 0);
  StubCanvas* palette = Stub(kWordControlPalette);
  palette->SetLocation({200, 200, 300, 260});
  palette->Show();
  const QPoint margins{ui.Shadows().Image(CPaletteShadows::kRightShadow)->Width(),
                       ui.Shadows().Image(CPaletteShadows::kBottomShadow)->Height()};
  EXPECT_GT(margins.x, 0);
  EXPECT_EQ(palette->ShadowMargins(), margins);
  EXPECT_EQ(palette->Location(), (QRect{200, 200, 300 + margins.x, 260 + margins.y}));
  ui.Shadows().Free();
  EXPECT_EQ(ui.Shadows().Image(CPaletteShadows::kRightShadow), nullptr);
}

TEST_F(CanvasBase, SpaceDragsAPaletteAndAltSpaceClickResetsTheLayout) {
  Stubs({kWordControlPalette});
  ASSERT_EQ(Build(), 0);
  StubCanvas* palette = Stub(kWordControlPalette);
  palette->Draggable(true);
  palette->SetLocation({100, 100, 220, 180});
  palette->Show();
  ui.LayOutPalettes(true, false);  // the desktop-wide layout; a reset returns to the normal one
  palette->SetLocation({100, 100, 220, 180});
  script.KeyDown(kVkSpace, ' ')
      .WaitMs(20)
      .PressAt({150, 150})
      .WaitMs(20)
      .MoveBy(30, 20)
      .WaitMs(20)
      .MoveBy(10, 0)
      .WaitMs(20)
      .Release()
      .WaitMs(20)
      .KeyUp(kVkSpace);
  RunScriptOnly();
  EXPECT_EQ(palette->Location().left, 140);
  EXPECT_EQ(palette->Location().top, 120);
  EXPECT_TRUE(palette->Moved());
  EXPECT_FALSE(ui.NormalLayout());
  const QRect before = palette->Location();
  script.WaitMs(20)
      .KeyDown(kVkSpace, ' ', kModOption)
      .WaitMs(20)
      .PressAt({before.left + 5, before.top + 5})
      .WaitMs(20)
      .Release(1)
      .WaitMs(20)
      .KeyUp(kVkSpace);
  RunScriptOnly();
  EXPECT_TRUE(ui.NormalLayout()) << "Alt+Space+click lays the palettes out again";
}

}  // namespace
