// Starts the test palette in a real SDL window and saves a screenshot of what the window shows.
// It runs under a virtual X display (ctest's "sdl_smoke_xvfb" gives it one and a file name);
// anywhere else it is skipped.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <SDL.h>

#include "PngWriter.h"
#include "quorl/CCanvasResources.h"
#include "quorl/CConsole.h"
#include "quorl/CConsoleMenuBar.h"
#include "quorl/CHoCanvas.h"
#include "quorl/CMenuWindow.h"
#include "quorl/CRunLoop.h"
#include "quorl/QuorlTypes.h"
#include "quorl/sdl/CSdlBackend.h"

namespace {

TEST(SdlSmoke, TestPaletteShowsInTheWindow) {
  const char* shot = std::getenv("TARNVALE_SCREENSHOT");
  if (!shot || !std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT";
  auto backend = std::make_unique<CSdlBackend>();
  CSdlBackend* sdl = backend.get();
  ASSERT_EQ(sdl->Open("Tarnvale 3D", 480, 320), 0) << sdl->Error();
  CConsole console(480, 320, std::move(backend));
  CRunLoop loop(console);

  CCanvasResources res;
  ASSERT_EQ(res.Load(TARNVALE_TEST_CANVAS), kResultOK);
  CHoCanvas palette("test palette");
  ASSERT_EQ(palette.SetupFromRes(res, "test palette"), kResultOK);
  palette.Show();
  CConsoleMenuBar bar(&console);
  bar.InsertMenu(CNativeMenu::FromRes(res, 128));
  bar.InsertMenu(CNativeMenu::FromRes(res, 129));
  bar.ShowBar();
  // The options menu open below its title, as a press on it shows it.
  CMenuWindow open(*bar.Menu(0), {6, CConsoleMenuBar::kHeight}, &console);
  open.Show();
  open.ToFront();
  for (int i = 0; i < 20; ++i) loop.Pass();

  CImage screen;
  ASSERT_EQ(sdl->ReadScreen(screen), 0);
  ASSERT_EQ(screen.Width(), 480);
  ASSERT_TRUE(WritePng(screen, shot));
  // The window shows the composed console: the palette, its buttons and the menu bar.
  int differing = 0;
  for (int y = 0; y < 320; y += 4)
    for (int x = 0; x < 480; x += 4)
      differing += (screen.Pixel(x, y) & 0xFFFFFF) != (console.Image().Pixel(x, y) & 0xFFFFFF);
  EXPECT_EQ(differing, 0);
  const QPoint cancel = palette.LocalToQuorlDesktop({100 + 70, 10 + 20});
  EXPECT_EQ(screen.Pixel(cancel.x, cancel.y) & 0xFFFFFF,
            res.PictureSet("cancel")->Image(0)->Pixel(70, 20) & 0xFFFFFF);
  EXPECT_NE(screen.Pixel(5, 5) & 0xFFFFFF, console.BackgroundColor() & 0xFFFFFF) << "menu bar";
  const QPoint inMenu = open.LocalToQuorlDesktop({open.Local().right - 4, 4});
  EXPECT_EQ(screen.Pixel(inMenu.x, inMenu.y) & 0xFFFFFF, open.BkColor() & 0xFFFFFF) << "open menu";
}

// A termination signal is no window close: the backend takes it from SDL and posts a request of
// its own, and the process lives on to answer it.
TEST(SdlSmoke, ATerminationSignalBecomesARequestOfItsOwn) {
  if (!std::getenv("TARNVALE_SCREENSHOT") || !std::getenv("DISPLAY"))
    GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT";
  CSdlBackend::CatchTerminationSignals();
  auto backend = std::make_unique<CSdlBackend>();
  CSdlBackend* sdl = backend.get();
  ASSERT_EQ(sdl->Open("Tarnvale 3D", 160, 120), 0) << sdl->Error();
  CConsole console(160, 120, std::move(backend));
  for (const int sig : {SIGTERM, SIGINT}) {
    ASSERT_EQ(std::raise(sig), 0);
    int terminations = 0, quits = 0;
    for (int pass = 0; pass < 3; ++pass) {
      console.Poll();
      CEvent ev;
      while (console.TakeEvent(CEvent::kAllMask, ev)) {
        terminations += ev.kind == CEvent::kTerminate;
        quits += ev.kind == CEvent::kQuit;
      }
    }
    EXPECT_EQ(terminations, 1) << sig;
    EXPECT_EQ(quits, 0) << sig;
  }
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
}

// Keys reach the program as Windows virtual-key codes.
TEST(SdlKeys, TranslateToVirtualKeys) {
  struct Case {
    SDL_Keycode sdl;
    int32_t vk;
  };
  const Case cases[] = {
      {SDLK_a, 'A'},         {SDLK_z, 'Z'},           {SDLK_0, '0'},       {SDLK_9, '9'},
      {SDLK_F1, 112},        {SDLK_F10, 121},         {SDLK_SPACE, 32},    {SDLK_ESCAPE, 27},
      {SDLK_RETURN, 13},     {SDLK_KP_ENTER, 13},     {SDLK_LEFT, 37},     {SDLK_UP, 38},
      {SDLK_RIGHT, 39},      {SDLK_DOWN, 40},         {SDLK_DELETE, 46},   {SDLK_LSHIFT, 16},
      {SDLK_RCTRL, 17},      {SDLK_LALT, 18},         {SDLK_TAB, 9},       {SDLK_BACKSPACE, 8},
      {SDLK_HOME, 36},       {SDLK_PAGEDOWN, 34},     {SDLK_KP_1, 97},     {SDLK_CAPSLOCK, 0},
      {SDLK_KP_0, 96},       {SDLK_KP_MULTIPLY, 106}, {SDLK_KP_PLUS, 107}, {SDLK_KP_MINUS, 109},
      {SDLK_KP_PERIOD, 110}, {SDLK_KP_DIVIDE, 111},
  };
  for (const Case& c : cases) EXPECT_EQ(CSdlBackend::VirtualKey(c.sdl), c.vk) << SDL_GetKeyName(c.sdl);
}

TEST(SdlEvents, TranslateIntoConsoleEvents) {
  SDL_Event e{};
  CEvent ev;
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  e.button.x = 50, e.button.y = 60;
  ASSERT_TRUE(CSdlBackend::Translate(e, {1, 2}, false, kModShift, ev));
  EXPECT_EQ(ev.kind, CEvent::kButtonDown);
  EXPECT_EQ(ev.button, 2);
  EXPECT_EQ(ev.where, (QPoint{50, 60}));
  EXPECT_EQ(ev.modifiers, uint32_t(kModShift));
  ASSERT_TRUE(CSdlBackend::Translate(e, {1, 2}, true, 0, ev));
  EXPECT_EQ(ev.where, (QPoint{1, 2})) << "with the pointer hidden a press is where the program put it";

  e = {};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 9, e.motion.y = 9, e.motion.xrel = 7, e.motion.yrel = -4;
  ASSERT_TRUE(CSdlBackend::Translate(e, {200, 150}, true, 0, ev));
  EXPECT_EQ(ev.where, (QPoint{207, 146})) << "relative motion moves on from the warped place";
  ASSERT_TRUE(CSdlBackend::Translate(e, {200, 150}, false, 0, ev));
  EXPECT_EQ(ev.where, (QPoint{9, 9}));

  struct KeyCase {
    SDL_Keycode sym;
    uint32_t mods;
    int32_t key;
    uint32_t ch;
  };
  const KeyCase keys[] = {
      {SDLK_ESCAPE, 0, 27, 27},
      {SDLK_a, 0, 'A', 'a'},
      {SDLK_a, kModShift, 'A', 'A'},
      {SDLK_a, kModControl, 'A', 0},
      {SDLK_1, 0, '1', '1'},
      {SDLK_F10, 0, 121, 0},
      // The period's character is Delete's key code: Delete comes without a character.
      {SDLK_PERIOD, 0, 190, '.'},
      {SDLK_DELETE, 0, 46, 0},
      // The keypad's operators give their characters as the main keys do.
      {SDLK_KP_MULTIPLY, 0, 106, '*'},
      {SDLK_KP_DIVIDE, 0, 111, '/'},
      {SDLK_KP_PLUS, 0, 107, '+'},
      {SDLK_KP_MINUS, 0, 109, '-'},
  };
  for (const KeyCase& k : keys) {
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k.sym;
    ASSERT_TRUE(CSdlBackend::Translate(e, {}, false, k.mods, ev));
    EXPECT_EQ(ev.key, k.key) << SDL_GetKeyName(k.sym);
    EXPECT_EQ(ev.character, k.ch) << SDL_GetKeyName(k.sym);
  }
  e = {};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_CAPSLOCK;
  EXPECT_FALSE(CSdlBackend::Translate(e, {}, false, 0, ev)) << "keys without a code are dropped";

  struct TextCase {
    const char* utf8;
    uint32_t ch;
  };
  const TextCase texts[] = {
      {"\xC3\xA9", 0xE9}, {"\xE2\x82\xAC", 0x80}, {"a", 'a'}, {"7", '7'}, {"\xE2\x82\xBD", 0}};
  for (const TextCase& t : texts) {
    e = {};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof(e.text.text), "%s", t.utf8);
    EXPECT_EQ(CSdlBackend::Translate(e, {}, false, 0, ev), t.ch != 0) << t.utf8;
    if (t.ch) {
      EXPECT_EQ(ev.character, t.ch);
    }
  }
  e = {};
  e.type = SDL_QUIT;
  ASSERT_TRUE(CSdlBackend::Translate(e, {}, false, 0, ev));
  EXPECT_EQ(ev.kind, CEvent::kQuit);
}

// A key that types is matched by what it typed: the text SDL sends right behind the key gives the
// character, as the keyboard's layout made it (Shift held or not), and is not a second event.
TEST(SdlEvents, AKeyTakesTheCharacterItsTextGives) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  SDL_EventState(SDL_TEXTINPUT, SDL_ENABLE);
  struct Case {
    const char* what;
    SDL_Keycode sym;
    const char* text;  // null: the key types nothing
    int32_t key;
    uint32_t ch;
  };
  const Case cases[] = {
      {"Shift+8", SDLK_8, "*", '8', '*'},
      {"Shift+=", SDLK_EQUALS, "+", 187, '+'},
      {"=", SDLK_EQUALS, "=", 187, '='},
      {"/", SDLK_SLASH, "/", 191, '/'},
      {"-", SDLK_MINUS, "-", 189, '-'},
      {"keypad *", SDLK_KP_MULTIPLY, "*", 106, '*'},
      {"d", SDLK_d, "d", 'D', 'd'},
      {"Shift+h", SDLK_h, "H", 'H', 'H'},
      {"p", SDLK_p, "p", 'P', 'p'},
      {"Shift+o", SDLK_o, "O", 'O', 'O'},
      // Layouts other than the US one: the same keys type other characters.
      {"Shift+8 typing (", SDLK_8, "(", '8', '('},
      {"Shift++ typing *", SDLK_PLUS, "*", 187, '*'},
      {"2 typing e acute", SDLK_2, "\xC3\xA9", '2', 0xE9},
      // Keys without text keep the key's own character, or none.
      {"Delete", SDLK_DELETE, nullptr, 46, 0},
      {"Escape", SDLK_ESCAPE, nullptr, 27, 27},
  };
  {
    CConsole console(64, 48, std::make_unique<CSdlBackend>());
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      SDL_Event e{};
      e.type = SDL_KEYDOWN;
      e.key.state = SDL_PRESSED;
      e.key.keysym.sym = c.sym;
      ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
      if (c.text) {
        SDL_Event t{};
        t.type = SDL_TEXTINPUT;
        std::snprintf(t.text.text, sizeof t.text.text, "%s", c.text);
        ASSERT_EQ(SDL_PushEvent(&t), 1) << SDL_GetError();
      }
      console.Poll();
      CEvent ev;
      ASSERT_TRUE(console.TakeEvent(CEvent::kAllMask, ev));
      EXPECT_EQ(ev.kind, CEvent::kKeyDown);
      EXPECT_EQ(ev.key, c.key);
      EXPECT_EQ(ev.character, c.ch);
      EXPECT_FALSE(console.TakeEvent(CEvent::kAllMask, ev)) << "the text is no event of its own";
    }
    // Text with no key before it comes on its own: a composed character, or ASCII typed through a
    // key code the keyboard map has no key for (SDL sends no key for it, only its text).
    struct Alone {
      const char* text;
      uint32_t ch;
    };
    for (const Alone& a : {Alone{"\xC3\xA9", 0xE9}, Alone{"7", '7'}, Alone{"q", 'q'}}) {
      SCOPED_TRACE(a.text);
      SDL_Event t{};
      t.type = SDL_TEXTINPUT;
      std::snprintf(t.text.text, sizeof t.text.text, "%s", a.text);
      ASSERT_EQ(SDL_PushEvent(&t), 1);
      console.Poll();
      CEvent ev;
      ASSERT_TRUE(console.TakeEvent(CEvent::kAllMask, ev)) << "the text was dropped";
      EXPECT_EQ(ev.kind, CEvent::kKeyDown);
      EXPECT_EQ(ev.key, 0);
      EXPECT_EQ(ev.character, a.ch);
      EXPECT_FALSE(console.TakeEvent(CEvent::kAllMask, ev));
    }
    // Alt+q and Ctrl+q are commands: the text behind the key types nothing more.
    for (const SDL_Keymod mod : {KMOD_LALT, KMOD_LCTRL}) {
      SCOPED_TRACE(int(mod));
      SDL_Event e{};
      e.type = SDL_KEYDOWN;
      e.key.state = SDL_PRESSED;
      e.key.keysym.sym = SDLK_q;
      e.key.keysym.mod = uint16_t(mod);
      ASSERT_EQ(SDL_PushEvent(&e), 1);
      SDL_Event t{};
      t.type = SDL_TEXTINPUT;
      std::snprintf(t.text.text, sizeof t.text.text, "%s", "q");
      ASSERT_EQ(SDL_PushEvent(&t), 1);
      console.Poll();
      CEvent ev;
      ASSERT_TRUE(console.TakeEvent(CEvent::kAllMask, ev));
      EXPECT_EQ(ev.key, 'Q');
      EXPECT_EQ(ev.character, 0u);
      EXPECT_FALSE(console.TakeEvent(CEvent::kAllMask, ev)) << "the command's key typed its letter too";
    }
  }
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace
