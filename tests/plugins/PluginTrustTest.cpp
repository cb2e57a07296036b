// The folders above a plug-in, the file that is really loaded, and a library reached under two
// names. The tests build their own trees under a private temporary folder and set every mode
// explicitly: we usually run as root, so root ownership is the ordinary case here.
#include <fcntl.h>

#include "PluginFixture.h"
#include "files/plugins/PluginLibraryLoad.h"

namespace {

// A folder with an explicit mode (mkdir's mode is cut by the umask).
std::string Folder(const std::string& path, mode_t mode) {
  fs::create_directories(path);
  chmod(path.c_str(), mode);
  return path;
}

std::string CopyOf(const std::string& built, const std::string& path) {
  fs::copy_file(built, path, fs::copy_options::overwrite_existing);
  chmod(path.c_str(), 0755);
  return path;
}

}  // namespace

// Each case: a plug-in folder, the library in or below it, and whether it may load.
TEST_F(PluginFolderTest, EveryFolderAboveTheLibraryIsChecked) {
  struct Case {
    const char* what;
    bool loads;
    bool needsRoot;
    // Makes the tree under `base`; answers the plug-in folder and the library's real path.
    std::function<std::pair<std::string, std::string>(const std::string& base)> setUp;
  };
  const std::vector<Case> cases = {
      {"a link through a folder anyone may write", false, false,
       [](const std::string& base) {
         const std::string plugins = Folder(base + "/plugins", 0755);
         Folder(plugins + "/open", 0777);
         const std::string inner = Folder(plugins + "/open/inner", 0755);
         const std::string real = CopyOf(Built("importer.tno"), inner + "/importer.bin");
         fs::create_symlink(real, plugins + "/importer.tno");
         return std::make_pair(plugins, real);
       }},
      {"a safe plug-in folder inside a folder anyone may write", false, false,
       [](const std::string& base) {
         Folder(base + "/open", 0777);
         const std::string plugins = Folder(base + "/open/plugins", 0755);
         return std::make_pair(plugins, CopyOf(Built("importer.tno"), plugins + "/importer.tno"));
       }},
      {"a safe plug-in folder inside a folder its group may write", false, false,
       [](const std::string& base) {
         Folder(base + "/shared", 0775);
         const std::string plugins = Folder(base + "/shared/plugins", 0755);
         return std::make_pair(plugins, CopyOf(Built("importer.tno"), plugins + "/importer.tno"));
       }},
      {"a safe plug-in folder inside a sticky folder of another owner", false, true,
       [](const std::string& base) {
         const std::string sticky = Folder(base + "/sticky", 01777);
         EXPECT_EQ(chown(sticky.c_str(), 4242, 4242), 0);
         const std::string plugins = Folder(sticky + "/plugins", 0755);
         return std::make_pair(plugins, CopyOf(Built("importer.tno"), plugins + "/importer.tno"));
       }},
      {"a safe plug-in folder inside a parent owned by another user", false, true,
       [](const std::string& base) {
         const std::string foreign = Folder(base + "/foreign", 0755);
         EXPECT_EQ(chown(foreign.c_str(), 4242, 4242), 0);
         const std::string plugins = Folder(foreign + "/plugins", 0755);
         return std::make_pair(plugins, CopyOf(Built("importer.tno"), plugins + "/importer.tno"));
       }},
      {"a safe plug-in folder inside a sticky root-owned folder, as in /tmp", true, true,
       [](const std::string& base) {
         const std::string sticky = Folder(base + "/sticky", 01777);
         EXPECT_EQ(chown(sticky.c_str(), 0, 0), 0);
         const std::string plugins = Folder(sticky + "/plugins", 0755);
         return std::make_pair(plugins, CopyOf(Built("importer.tno"), plugins + "/importer.tno"));
       }},
      {"a link to a subfolder where every folder is safe", true, false,
       [](const std::string& base) {
         const std::string plugins = Folder(base + "/plugins", 0755);
         const std::string inner = Folder(plugins + "/a/b", 0755);
         const std::string real = CopyOf(Built("importer.tno"), inner + "/importer.bin");
         fs::create_symlink(real, plugins + "/importer.tno");
         return std::make_pair(plugins, real);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && geteuid() != 0) continue;  // only root can give a folder away
    const std::string base = Folder(temp.File("tree"), 0755);
    const auto [plugins, real] = c.setUp(base);
    folder = plugins;  // the library's log goes to the folder it was found in
    EXPECT_EQ(Load(".tno"), c.loads ? 0 : TN_ERR_NO_PLUGIN);
    EXPECT_EQ(IsLoaded(real), c.loads);
    EXPECT_EQ(Messages("importer").size(), c.loads ? 4u : 0u) << "never called when refused";
    host.FreePlugins();
    fs::remove_all(base);
  }
}

TEST_F(PluginFolderTest, ALibraryUnderTwoNamesLoadsOnce) {
  const std::string first = Install("importer.tno");
  fs::create_hard_link(first, folder + "/second.tno");
  // A name in a second plug-in folder counts too.
  const std::string other = temp.File("other");
  fs::create_directory(other);
  chmod(other.c_str(), 0755);
  fs::create_hard_link(first, other + "/third.tno");
  ASSERT_EQ(host.LoadPlugins({folder, other}, ".tno"), 0);
  EXPECT_EQ(host.LibraryCount(), 1u);
  EXPECT_EQ(host.FormatCount(), 2u) << "each format offered once";
  EXPECT_EQ(Messages("importer"),
            (std::vector<int>{Plug_eInit, Plug_eCountFormats, Plug_eDescribeFormat, Plug_eDescribeFormat}));
  EXPECT_EQ(host.Library(0)->path, first) << "the first name in folder order is kept";
}

// The library is mapped from the descriptor that was checked, and only when that descriptor
// still names the file the checks saw.
TEST_F(PluginFolderTest, TheLoadedLibraryIsTheCheckedFile) {
  const std::string library = Install("importer.tno");
  const std::string other = Install("imagewriter.tni");
  struct stat checked {};
  ASSERT_EQ(stat(library.c_str(), &checked), 0);
  struct stat different {};
  ASSERT_EQ(stat(other.c_str(), &different), 0);

  const int wrong = open(other.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(wrong, 0);
  EXPECT_EQ(LoadLibraryFromDescriptor(wrong, checked), nullptr) << "the descriptor holds another file";
  EXPECT_FALSE(IsLoaded(other));
  close(wrong);

  const int fd = open(library.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // Renaming another file over the name after the open changes nothing: the open file is loaded.
  fs::rename(other, library);
  void* handle = LoadLibraryFromDescriptor(fd, checked);
  ASSERT_NE(handle, nullptr);
  EXPECT_NE(dlsym(handle, "TNIOPLUGINENTRY"), nullptr);
  EXPECT_EQ(dlsym(handle, "TNIMAGEPLUGINENTRY"), nullptr);

  // The descriptor's number comes free while the library stays loaded (as when an unload leaves
  // it mapped): the loader knows the name already and would answer the old library for the next
  // file opened under that number.
  close(fd);
  const std::string third = Install("moviewriter.tnm");
  struct stat thirdStat {};
  ASSERT_EQ(stat(third.c_str(), &thirdStat), 0);
  const int reused = open(third.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(reused, fd) << "the lowest free number is reused";
  EXPECT_EQ(LoadLibraryFromDescriptor(reused, thirdStat), nullptr);
  close(reused);
  dlclose(handle);
}

TEST_F(PluginFolderTest, ALibraryReplacedAfterTheScanIsRefused) {
  const std::string library = Install("importer.tno");
  host.FreePlugins();
  ASSERT_EQ(host.LoadPlugins({folder}, ".tno"), 0);
  ASSERT_EQ(host.UnloadPluginLibraries(), 0);
  // Another file under the scanned name: the record's identity no longer matches.
  const std::string replacement = temp.File("replacement.tno");
  CopyOf(Built("importer.tno"), replacement);
  fs::rename(replacement, library);
  EXPECT_EQ(host.QueryPluginFormats(false), TN_ERR_NO_PLUGIN);
  EXPECT_FALSE(IsLoaded(library));
}
