// The preset files a user has and the ones the program ships, as the libraries meet them: looking
// at a category writes nothing into the user's preset folder, a user's file that cannot be read
// is named in a message and leaves the shipped presets shown, and so does anything not a file
// under a category's name. The time room names a velocity presets file it cannot read and says
// that what is made now is not kept; the file dialog tells a missing file from one it may not
// reach; a document missing a part says so in words. A plug-in that faults when tried is named
// once and left out, and the command goes on with the others. A material import that is refused
// leaves the library's preview rendered.
#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "files/documents/SceneDocument.h"
#include "journeys/DialogSteps.h"
#include "quorl/CConsole.h"
#include "quorl/CFileDialog.h"
#include "quorl/CFileSp.h"
#include "quorl/CHeadlessBackend.h"
#include "quorl/CMessageBox.h"
#include "quorl/CResourceEnv.h"
#include "quorl/DialogColors.h"
#include "support/ElfSections.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPresetLibrary = "objmatpresets";

std::string PresetFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WritePresetFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The names in a folder, whatever they are (files, folders, links).
std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) out.insert(e.path().filename().string());
  return out;
}

// Waits for the message box saying `message`, keeps a screenshot and closes it by Return.
bool SeeMessageAndClose(Journey& j, const std::string& message, const std::string& shot) {
  QRect where;
  const CImage said = MessageBoxPicture(j.Console(), message, where);
  if (!j.WaitFor([&](const CImage& s) { return ShowsPicture(s, said, where); })) {
    ADD_FAILURE() << "no message: " << message;
    return false;
  }
  j.Shot(shot);
  const CImage shown = j.Screen();
  j.Key("Return");
  return j.WaitForChange(shown, where);
}

// A well shows a rendered preview: many shades (an empty well is one flat colour).
bool WellPreviewed(const CImage& screen, const QRect& well) {
  std::set<uint32_t> shades;
  for (int32_t y = well.top; y < well.bottom; ++y)
    for (int32_t x = well.left; x < well.right; ++x) shades.insert(screen.Pixel(x, y) & 0xFFFFFF);
  return shades.size() > 40;
}

// Waits until the library's first wells show previews.
bool LibraryShowsPresets(Journey& j, int32_t wells) {
  return j.WaitFor(j.Canvas(kPresetLibrary), [&](const CImage& s) {
    for (int32_t n = 0; n < wells; ++n)
      if (!WellPreviewed(s, PresetWell(j, kPresetLibrary, n))) return false;
    return true;
  });
}

}  // namespace

TEST(Journey, LookingAtPresetCategoriesCopiesNothingAndAnUnreadableOwnFileLeavesTheShippedOnesShown) {
  Journey j("preset_files");
  // The user's preset folder holds a damaged copy of one shipped material category (cut to half
  // its length) and a folder under the name of another.
  const std::string own = j.Folder() + "/data/tarnvale3d/presets";
  fs::create_directories(own);
  const std::string shipped =
      PresetFileBytes(std::string(TARNVALE_DATA_DIR) + "/presets/Stone Materials.tmat");
  ASSERT_GT(shipped.size(), 64u);
  const std::string damaged = own + "/Stone Materials.tmat";
  const std::string cut = shipped.substr(0, shipped.size() / 2);
  WritePresetFileBytes(damaged, cut);
  fs::create_directory(own + "/Water Materials.tmat");
  const std::set<std::string> ownBefore = NamesIn(own);

  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  CImage before = j.Screen();
  j.Click("create palette", "edit plopup");
  ASSERT_TRUE(WaitForDialog(j, kPresetLibrary, before));
  EXPECT_TRUE(LibraryShowsPresets(j, 4)) << "the first category shows no presets";
  j.Shot("1-ground");
  EXPECT_EQ(NamesIn(own), ownBefore) << "opening a category copied it into the user's preset folder";

  // The damaged own file is named; the shipped stone materials show once the message is closed.
  QRect where;
  const CImage said = MessageBoxPicture(
      j.Console(), "\"" + damaged + "\" could not be read: it is damaged (cut short) (error -39).", where);
  j.Click(kPresetLibrary, "category text1");
  EXPECT_TRUE(j.WaitFor([&](const CImage& s) { return ShowsPicture(s, said, where); }))
      << "no message naming the damaged file";
  j.Shot("2-damaged-named");
  const CImage shown = j.Screen();
  j.Key("Return");
  ASSERT_TRUE(j.WaitForChange(shown, where));
  EXPECT_TRUE(LibraryShowsPresets(j, 4)) << "the shipped stone materials are hidden";
  j.Shot("3-stone");

  // A folder under a category's name hides nothing either.
  j.Click(kPresetLibrary, "category text2");
  EXPECT_TRUE(LibraryShowsPresets(j, 4)) << "the shipped water materials are hidden";
  j.Shot("4-water");

  before = j.Screen();
  CloseDialog(j, kPresetLibrary, Closing::kCancel);
  ASSERT_TRUE(WaitForDialogGone(j, kPresetLibrary, before));
  EXPECT_EQ(j.Quit(), 0);

  // Looking changed nothing: no copies of shipped categories, the damaged file as it was.
  EXPECT_EQ(NamesIn(own), ownBefore) << "looking at categories wrote into the user's preset folder";
  EXPECT_EQ(PresetFileBytes(damaged), cut);
}

TEST(Journey, TheTimeRoomAndTheSkyPresetsNameTheUsersFileTheyCannotRead) {
  Journey j("preset_files_unread");
  const std::string own = j.Folder() + "/data/tarnvale3d/presets";
  fs::create_directories(own);
  const std::string velocity = own + "/velocity user.tnp";
  const std::string shippedVelocity =
      PresetFileBytes(std::string(TARNVALE_DATA_DIR) + "/presets/velocity presets.tnp");
  ASSERT_GT(shippedVelocity.size(), 64u);
  WritePresetFileBytes(velocity, shippedVelocity.substr(0, shippedVelocity.size() / 2));
  const std::string sky = own + "/Sky Presets.sky";
  const std::string shippedSky = PresetFileBytes(std::string(TARNVALE_DATA_DIR) + "/presets/Sky Presets.sky");
  ASSERT_GT(shippedSky.size(), 64u);
  const std::string cutSky = shippedSky.substr(0, shippedSky.size() / 2);
  WritePresetFileBytes(sky, cutSky);
  ASSERT_TRUE(j.StartAndEndSplash());

  // The time room says which file it cannot read, and that presets made now are not kept.
  const QRect room = j.Canvas("time room");
  j.Click("time palette", "time room button");
  EXPECT_TRUE(SeeMessageAndClose(j,
                                 "\"" + velocity +
                                     "\" could not be read, so the presets made now will not be kept: it is "
                                     "damaged (cut short) (error -39).",
                                 "1-velocity-named"));
  ASSERT_TRUE(j.WaitUntilStill(room));
  j.Shot("2-room");
  const CImage open = j.Screen();
  j.Click("time room", "ok");
  ASSERT_TRUE(j.WaitForChange(open, room));
  ASSERT_TRUE(j.WaitUntilStill(room));
  j.Shot("3-room-closed");

  // The sky presets name the damaged file and show the shipped skies.
  ASSERT_TRUE(ShowSkyFogPalette(j));
  j.MoveTo({j.Console().right - 4, j.Console().bottom - 4});
  j.Click("sky&fog palette", "sky&fog plopup");
  EXPECT_TRUE(SeeMessageAndClose(
      j, "\"" + sky + "\" could not be read: it is damaged (cut short) (error -39).", "4-sky-named"));
  const QRect presets = j.Canvas("skyfogpresets");
  EXPECT_TRUE(j.WaitFor(presets, [&](const CImage& s) {
    for (int32_t n = 0; n < 4; ++n)
      if (!WellPreviewed(s, PresetWell(j, "skyfogpresets", n))) return false;
    return true;
  })) << "the shipped skies are hidden";
  j.Shot("5-skies");
  const CImage up = j.Screen();
  CloseDialog(j, "skyfogpresets", Closing::kCancel);
  ASSERT_TRUE(WaitForDialogGone(j, "skyfogpresets", up));
  EXPECT_EQ(j.Quit(), 0);
  EXPECT_EQ(PresetFileBytes(sky), cutSky) << "the damaged sky presets file was written over";
}

TEST(Journey, TheFileDialogTellsALinkLoopAndAPartMissingFromADocument) {
  Journey j("unreachable_files");
  const std::string folder = j.Folder() + "/home/odd";
  fs::create_directories(folder);
  fs::create_symlink("loop.tn3", folder + "/loop.tn3");
  fs::create_directories(folder + "/locked");
  WritePresetFileBytes(folder + "/locked/scene.tn3", "not looked at");
  fs::permissions(folder + "/locked", fs::perms::owner_read | fs::perms::owner_write);
  // A document file with its header and nothing in it.
  const std::string empty = folder + "/empty.tn3";
  {
    CResourceEnv document(SceneDocument::kCreator, SceneDocument::kFileType);
    ASSERT_EQ(document.SaveAs(CFileSp(empty)), 0);
  }
  ASSERT_TRUE(j.StartAndEndSplash());

  CImage before = j.Screen();
  j.Key("o", Journey::kCtrl);
  ASSERT_TRUE(ChooseByTypedPath(j, before, folder + "/loop.tn3"));
  const QRect dialog = FileDialogRect(j);
  const QRect line = QOffset(CFileDialog::MessageRect(), dialog.left, dialog.top);
  const CImage said =
      FileDialogMessagePicture("\"loop.tn3\" cannot be opened: its links lead round in a circle.");
  EXPECT_TRUE(j.WaitFor([&](const CImage& s) { return ShowsPicture(s, said, line); }))
      << "the dialog does not say the link leads round";
  j.Shot("1-loop");
  CImage up = j.Screen();
  j.Key("Escape");
  ASSERT_TRUE(j.WaitForChange(up, dialog));

  // A file in a folder the user may not look into is not "no file" (where the program is held to
  // the permission bits at all).
  if (j.FilePermissionsBind()) {
    before = j.Screen();
    j.Key("o", Journey::kCtrl);
    ASSERT_TRUE(ChooseByTypedPath(j, before, folder + "/locked/scene.tn3"));
    const CImage refused = FileDialogMessagePicture("\"scene.tn3\" cannot be read: no permission.");
    EXPECT_TRUE(j.WaitFor([&](const CImage& s) { return ShowsPicture(s, refused, line); }))
        << "the dialog does not say the file may not be reached";
    j.Shot("1-locked");
    up = j.Screen();
    j.Key("Escape");
    ASSERT_TRUE(j.WaitForChange(up, dialog));
  }

  before = j.Screen();
  j.Key("o", Journey::kCtrl);
  ASSERT_TRUE(ChooseByTypedPath(j, before, empty));
  EXPECT_TRUE(SeeMessageAndClose(
      j,
      "The document \"" + empty +
          "\" could not be opened: the list of its objects, which every scene document holds, is missing "
          "(error 133).",
      "2-empty"));
  EXPECT_EQ(j.Quit(), 0);
  fs::permissions(folder + "/locked", fs::perms::owner_all);
}

namespace {

// The shipped PNG writer with its code replaced by invalid instructions: a whole, well-formed
// library that faults as soon as the loader or the program runs any of it.
std::string FaultingPngWriter() {
  std::string bytes = PresetFileBytes(std::string(TARNVALE_PLUGIN_DIR) + "/pngwriter.tni");
  const Elf64_Shdr text = ElfSections(bytes).Named(".text");
  if (text.sh_size == 0) return {};
  for (size_t at = text.sh_offset; at + 1 < text.sh_offset + text.sh_size && at + 1 < bytes.size(); at += 2) {
    bytes[at] = '\x0F';  // ud2
    bytes[at + 1] = '\x0B';
  }
  return bytes;
}

// Render > Render to Disk and the export dialog's Render.
bool StartRenderToDisk(Journey& j) {
  if (!j.MenuCommand("Render", "Render to Disk")) return false;
  if (!j.WaitFor([&](const CImage& s) { return ElementDrawn(j, s, "export render", "ok"); })) return false;
  j.Click("export render", "ok");
  return true;
}

// Types the picture's path into the save dialog, waits for the file and closes the report.
bool RenderTo(Journey& j, const CImage& before, const std::string& path) {
  if (!ChooseByTypedPath(j, before, path) || !j.WaitForFile(path, 60000)) return false;
  if (!j.WaitFor([&](const CImage& s) { return RenderReportUp(j, s); }, 60000)) return false;
  const QRect report = j.Element("report render time", "ok");
  const CImage shown = j.Screen();
  j.Click(Journey::Centre(report));
  return j.WaitForChange(shown, report);
}

}  // namespace

TEST(Journey, AFaultingPlugInIsNamedOnceAndRenderToDiskGoesOnWithTheOthers) {
  Journey j("faulting_plugin");
  const std::string plugins = j.Folder() + "/data/tarnvale3d/plugins";
  fs::create_directories(plugins);
  const std::string faulting = FaultingPngWriter();
  ASSERT_FALSE(faulting.empty());
  const std::string broken = plugins + "/broken.tni";
  WritePresetFileBytes(broken, faulting);
  fs::permissions(broken, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  const std::string pictures = j.Folder() + "/home/pictures";
  fs::create_directories(pictures);
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "cube"));

  // The first render to disk tries the new library, names it with why, and goes on with the
  // shipped writer.
  const std::string named = "The plug-in \"" + fs::canonical(broken).string() +
                            "\" was left unloaded: it stopped with a fault (it is not used until its file "
                            "changes) (error 112).";
  CImage before = j.Screen();
  ASSERT_TRUE(StartRenderToDisk(j));
  EXPECT_TRUE(SeeMessageAndClose(j, named, "1-named"));
  ASSERT_TRUE(RenderTo(j, before, pictures + "/first.png")) << "the render did not reach its file";
  j.Shot("2-rendered");

  // The next one loads nothing it was told about again: straight to the save dialog.
  before = j.Screen();
  ASSERT_TRUE(StartRenderToDisk(j));
  QRect where;
  const CImage said = MessageBoxPicture(j.Console(), named, where);
  ASSERT_TRUE(RenderTo(j, before, pictures + "/second.png")) << "the second render did not reach its file";
  EXPECT_FALSE(ShowsPicture(j.Screen(), said, where));
  j.Shot("3-rendered-again");
  EXPECT_EQ(j.Quit(), 0);

  // The verdict is kept for the file as it is.
  const std::string checks = PresetFileBytes(j.Folder() + "/cache/tarnvale3d/plugin-checks");
  EXPECT_NE(checks.find("fail\t" + std::to_string(faulting.size()) + "\t"), std::string::npos) << checks;
}

namespace {

// The shipped PNG writer with one of its functions (found by name in its symbol table) replaced by
// invalid instructions: a whole library that loads, starts and describes its format, and faults
// only when the named function runs.
std::string PngWriterFaultingIn(const std::string& function) {
  std::string bytes = PresetFileBytes(std::string(TARNVALE_PLUGIN_DIR) + "/pngwriter.tni");
  const ElfSections elf(bytes);
  auto section = [&](size_t i) { return elf.At(i); };
  auto fileOffset = [&](uint64_t address) -> size_t {
    for (size_t i = 0; i < elf.Count(); ++i) {
      const Elf64_Shdr s = section(i);
      if (s.sh_type == SHT_PROGBITS && address >= s.sh_addr && address - s.sh_addr < s.sh_size)
        return size_t(s.sh_offset + (address - s.sh_addr));
    }
    return 0;
  };
  for (size_t i = 0; i < elf.Count(); ++i) {
    const Elf64_Shdr symbols = section(i);
    if (symbols.sh_type != SHT_SYMTAB) continue;
    const Elf64_Shdr names = section(symbols.sh_link);
    for (size_t at = symbols.sh_offset; at + sizeof(Elf64_Sym) <= symbols.sh_offset + symbols.sh_size;
         at += sizeof(Elf64_Sym)) {
      Elf64_Sym sym;
      if (at + sizeof sym > bytes.size()) return {};
      std::memcpy(&sym, bytes.data() + at, sizeof sym);
      if (ELF64_ST_TYPE(sym.st_info) != STT_FUNC || names.sh_offset + sym.st_name >= bytes.size() ||
          function != bytes.c_str() + names.sh_offset + sym.st_name)
        continue;
      const size_t from = fileOffset(sym.st_value);
      if (from == 0 || sym.st_size < 2 || from + sym.st_size > bytes.size()) return {};
      for (size_t b = from; b + 1 < from + sym.st_size; b += 2) {
        bytes[b] = '\x0F';  // ud2
        bytes[b + 1] = '\x0B';
      }
      return bytes;
    }
  }
  return {};
}

void WritePlugin(const std::string& path, const std::string& bytes) {
  WritePresetFileBytes(path, bytes);
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
}

}  // namespace

// Three damaged copies of the PNG writer: one faulting at once, one cut in half, one that starts
// and names its format as the whole writer does but faults at the first row it is given. Tried
// in a child with the writes the program will ask for, all three are left out and named in one
// message before the save dialog, each with why; the picture goes through the shipped writer.
TEST(Journey, DamagedWritersAreNamedInOneMessageAndRenderToDiskGoesOn) {
  Journey j("damaged_writers");
  const std::string plugins = j.Folder() + "/data/tarnvale3d/plugins";
  fs::create_directories(plugins);
  const std::string whole = PresetFileBytes(std::string(TARNVALE_PLUGIN_DIR) + "/pngwriter.tni");
  const std::string faulting = FaultingPngWriter(), rowFaulting = PngWriterFaultingIn("WriteRow");
  ASSERT_FALSE(faulting.empty());
  ASSERT_FALSE(rowFaulting.empty()) << "the writer's row function was not found";
  WritePlugin(plugins + "/broken.tni", faulting);
  WritePlugin(plugins + "/cut.tni", whole.substr(0, whole.size() / 2));
  WritePlugin(plugins + "/rows.tni", rowFaulting);
  const std::string pictures = j.Folder() + "/home/pictures";
  fs::create_directories(pictures);
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "cube"));

  const CImage before = j.Screen();
  ASSERT_TRUE(StartRenderToDisk(j));
  const std::string folder = fs::canonical(plugins).string();
  // Each with why: the two that fault together, the one cut short on its own.
  EXPECT_TRUE(SeeMessageAndClose(j,
                                 "Each of the plug-ins \"" + folder + "/broken.tni\" and \"" + folder +
                                     "/rows.tni\" was left unloaded: it stopped with a fault (it is not used "
                                     "until its file changes) (error 112). The plug-in \"" +
                                     folder +
                                     "/cut.tni\" was left unloaded: it is damaged (cut short) (error -39).",
                                 "1-named"));
  ASSERT_TRUE(RenderTo(j, before, pictures + "/picture.png")) << "the render did not reach its file";
  j.Shot("2-rendered");
  EXPECT_EQ(j.Quit(), 0) << "the program did not go on to its end";
}

namespace {

// Installs the test writer `file` in the user's plug-in folder and makes a movie of one second
// with its format (the first by name) into ~/movies/film; the message then says `said` (the
// writer's canonical path stands for %s), nothing of the movie is left and the program goes on.
void MakeAMovieWithAWriterThatFails(Journey& j, const std::string& file, const std::string& said) {
  const std::string plugins = j.Folder() + "/data/tarnvale3d/plugins";
  fs::create_directories(plugins);
  const std::string writer = plugins + "/" + file;
  WritePlugin(writer, PresetFileBytes(std::string(TARNVALE_TEST_PLUGINS) + "/" + file));
  const std::string movies = j.Folder() + "/home/movies";
  fs::create_directories(movies);
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "cube"));

  // A length of one second from Render > Animation Setup…, which the movie then covers.
  ASSERT_TRUE(SetAnimationLength(j, 1)) << "no length of one second";

  // Its format comes first by name.
  ASSERT_TRUE(OpenMakeMovie(j));
  const CImage listed = j.Screen();
  j.Click("make movie", "set loc");
  ASSERT_TRUE(ChooseByTypedPath(j, listed, "~/movies/film"));
  const QRect name = j.Element("make movie", "fname");
  ASSERT_TRUE(j.WaitForChange(listed, name)) << "the movie dialog shows no file";
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas("make movie")));
  j.Shot("1-dialog");
  j.Click("make movie", "ok");

  std::string message = said;
  message.replace(message.find("%s"), 2, fs::canonical(writer).string());
  EXPECT_TRUE(SeeMessageAndClose(j, message, "2-named"));
  EXPECT_EQ(NamesIn(movies), std::set<std::string>{}) << "something of the movie was left";
  j.Shot("3-after");
  EXPECT_EQ(j.Quit(), 0) << "the program did not go on to its end";
  // Its verdict leaves it out from the next start on.
  const std::string checks = PresetFileBytes(j.Folder() + "/cache/tarnvale3d/plugin-checks");
  EXPECT_NE(checks.find("fail\t" + std::to_string(fs::file_size(writer)) + "\t"), std::string::npos)
      << checks;
}

}  // namespace

// A movie writer that starts, names its format and writes one frame as a whole writer does, so
// its try passes, but faults at the second frame of a real movie. The movie stops with a message
// naming the writer, nothing of the new movie is left, and the program goes on.
TEST(Journey, AMovieWriterThatFaultsMidMovieIsNamedAndTheProgramGoesOn) {
  Journey j("faulting_movie");
  MakeAMovieWithAWriterThatFails(
      j, "faultmovie.tnm",
      "The movie writer \"%s\" failed, so the movie was not made: it stopped with a "
      "fault (an older movie of that name is kept; the writer is not used until its "
      "file changes) (error 106).");
}

// A writer whose try passes (an answer is no fault) but that answers "the system refused" when a
// movie into a folder that takes files and has room begins: the writer is named as the cause,
// not the movie's file, and left out from then on.
TEST(Journey, AMovieWriterThatRefusesToWriteIntoAWritableFolderIsNamedAndRefusedFromThenOn) {
  Journey j("refusing_movie");
  MakeAMovieWithAWriterThatFails(
      j, "refusemovie.tnm",
      "The movie writer \"%s\" failed, so the movie was not made: it could not write though the folder "
      "takes files and has room (the writer is not used until its file changes) (error 115).");
}

// A movie writer that passes its try but faults when the program asks for its formats, as some
// damaged writers do only with the program's own layout. Opening Make Movie names it and goes on
// with the other writers; its verdict says so, and every later start names it again instead of
// faulting.
TEST(Journey, AMovieWriterThatFaultsWhenAskedForItsFormatsIsNamedAndRefusedFromThenOn) {
  Journey j("faulting_movie_query");
  const std::string plugins = j.Folder() + "/data/tarnvale3d/plugins";
  fs::create_directories(plugins);
  const std::string writer = plugins + "/queryfault.tnm";
  const std::string bytes = PresetFileBytes(std::string(TARNVALE_TEST_PLUGINS) + "/queryfault.tnm");
  ASSERT_FALSE(bytes.empty());
  WritePlugin(writer, bytes);
  const std::string named = "The plug-in \"" + fs::canonical(writer).string() +
                            "\" was left unloaded: it stopped with a fault (it is not used until its file "
                            "changes) (error 112).";
  const std::string checks = j.Folder() + "/cache/tarnvale3d/plugin-checks";
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    ASSERT_TRUE(j.StartAndEndSplash());
    ASSERT_TRUE(j.MenuCommand("Render", "Make Movie"));
    EXPECT_TRUE(SeeMessageAndClose(j, named, std::to_string(start) + "-named"));
    ASSERT_TRUE(j.Running()) << "the program faulted";
    ASSERT_TRUE(j.WaitFor([&](const CImage& s) {
      return DialogShown(j, s, "make movie") && ElementDrawn(j, s, "make movie", "ok");
    })) << "no movie dialog";
    ASSERT_TRUE(j.WaitUntilStill(j.Canvas("make movie")));
    j.Shot(std::to_string(start) + "-dialog");
    const CImage shown = j.Screen();
    j.Key("Escape");
    ASSERT_TRUE(j.WaitForChange(shown, j.Canvas("make movie")));
    EXPECT_EQ(j.Quit(), 0) << "the program did not go on to its end";
    EXPECT_NE(PresetFileBytes(checks).find("fail\t" + std::to_string(bytes.size()) + "\t"), std::string::npos)
        << PresetFileBytes(checks);
  }
}

// An import the material library refuses leaves its preview as it was: the well goes on showing the
// rendered material, and so does the add preset dialog that keeps that picture for a new preset.
// A text file named as a material preset file is refused as no material preset file (the
// flat-file road tries it first); a scene document under that name is refused as one.
TEST(Journey, AMaterialImportThatIsRefusedLeavesThePreviewRendered) {
  Journey j("preset_import_refused");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  const std::string home = j.Folder() + "/home";
  ASSERT_TRUE(SaveTyped(j, "~/scene.tn3", home + "/scene.tn3"));
  fs::copy_file(home + "/scene.tn3", home + "/scene.tmat");
  WritePresetFileBytes(home + "/words.tmat", "some words, not presets\n");

  struct Refused {
    const char* file;
    const char* said;
  };
  const Refused refused[] = {
      {"words.tmat", "it is not a material preset file (error 109)"},
      {"scene.tmat",
       "it is a scene document, not a preset file; File > Merge... brings a scene's objects in (error 108)"},
  };
  CImage before = j.Screen();
  j.Click("create palette", "edit plopup");
  ASSERT_TRUE(WaitForDialog(j, kPresetLibrary, before));
  const QRect preview = j.Element(kPresetLibrary, "preview image");
  ASSERT_TRUE(j.WaitFor(j.Canvas(kPresetLibrary), [&](const CImage& s) { return WellPreviewed(s, preview); }))
      << "the preview shows no material at first";
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.file);
    before = j.Screen();
    j.Click(kPresetLibrary, "import");
    ASSERT_TRUE(ChooseByTypedPath(j, before, "~/" + std::string(r.file)));
    ASSERT_TRUE(SeeMessageAndClose(j,
                                   "\"" + home + "/" + r.file + "\" could not be imported: " + r.said + ".",
                                   std::string("refused-") + r.file));
    EXPECT_TRUE(j.WaitFor(j.Canvas(kPresetLibrary), [&](const CImage& s) {
      return WellPreviewed(s, preview);
    })) << "the preview is left blank";
    j.Shot(std::string("after-") + r.file);

    before = j.Screen();
    j.Click(kPresetLibrary, "add");
    ASSERT_TRUE(WaitForDialog(j, "add preset", before));
    const QRect kept = j.Element("add preset", "preset preview");
    EXPECT_TRUE(j.WaitFor(j.Canvas("add preset"), [&](const CImage& s) { return WellPreviewed(s, kept); }))
        << "the add preset dialog shows a blank preview";
    j.Shot(std::string("add-after-") + r.file);
    const CImage up = j.Screen();
    CloseDialog(j, "add preset", Closing::kCancel);
    ASSERT_TRUE(WaitForDialogGone(j, "add preset", up));
  }
  before = j.Screen();
  CloseDialog(j, kPresetLibrary, Closing::kCancel);
  ASSERT_TRUE(WaitForDialogGone(j, kPresetLibrary, before));
  EXPECT_EQ(j.Quit(), 0);
}
