// Finding, checking, loading and querying plug-ins; the format list, its sort orders and the
// dialog filter.
#include <cstdlib>

#include "PluginFixture.h"

namespace {

std::string WorkingDirectory() { return fs::current_path().string(); }

// Joins the texts, each followed by its own zero byte, which std::string(t) alone would drop. A
// closing empty text adds one more zero, so {"A", ""} gives the bytes A, 0, 0: the double zero
// that ends a dialog filter.
std::string Bytes(std::initializer_list<const char*> texts) {
  std::string out;
  for (const char* t : texts) out += std::string(t) + '\0';
  return out;
}

}  // namespace

// Two empty states are told apart. After a load that found nothing the lists exist but hold no
// entry, so index 0 is out of range. After FreePlugins the lists themselves are gone, and the very
// same call answers TN_ERR_NO_LISTS.
TEST_F(PluginFolderTest, EmptyFolderFindsNoPluginAndCallsAnswerOutOfRange) {
  EXPECT_EQ(Load(".tno"), TN_ERR_NO_PLUGIN);
  EXPECT_EQ(host.FormatCount(), 0u);
  EXPECT_EQ(host.CallPlugin(Plug_eImport, nullptr, 0), TN_ERR_BAD_INDEX);
  host.FreePlugins();
  EXPECT_EQ(host.CallPlugin(Plug_eImport, nullptr, 0), TN_ERR_NO_LISTS);
  EXPECT_EQ(host.UnloadPluginLibraries(), TN_ERR_NO_LISTS);
  std::string filter;
  EXPECT_EQ(host.BuildPluginFilter(filter, true), TN_ERR_NO_LISTS);
}

TEST_F(PluginFolderTest, MissingFolderContributesNothing) {
  // An absolute folder that does not exist and a relative one are both passed over without an
  // error of their own; the result is the same as for an empty folder.
  EXPECT_EQ(host.LoadPlugins({folder + "/absent", "relative/plugins"}, ".tno"), TN_ERR_NO_PLUGIN);
}

TEST_F(PluginFolderTest, FormatsAreQueriedFromTheLastDown) {
  Install("importer.tno");
  ASSERT_EQ(Load(".tno"), 0);
  // Loading already runs the whole query: one start, one count, then one describe per format.
  // Terminate is not among the messages because the library is still loaded.
  EXPECT_EQ(Messages("importer"),
            (std::vector<int>{Plug_eInit, Plug_eCountFormats, Plug_eDescribeFormat, Plug_eDescribeFormat}));
  EXPECT_EQ(Lines("importer", "describe"), (std::vector<std::string>{"1", "0"}));
  // The libraries stay loaded after the query.
  EXPECT_TRUE(IsLoaded(folder + "/importer.tno"));
}

TEST_F(PluginFolderTest, FormatsSortByNameThenTheFilterSortsByDescription) {
  Install("importer.tno");
  ASSERT_EQ(Load(".tno"), 0);
  ASSERT_EQ(host.FormatCount(), 2u);
  EXPECT_STREQ(host.Format(0)->name, "Bravo mesh");
  // The list position and the plug-in's own number differ: "Bravo mesh" is the importer's format 1
  // but sorts before "Text mesh", so it stands at index 0.
  EXPECT_EQ(host.Format(0)->number, 1);
  EXPECT_STREQ(host.Format(1)->name, "Text mesh");
  EXPECT_STREQ(host.Format(1)->extension, ".tmx");

  std::string filter;
  // By description the order turns round, as "A text mesh file" comes before "Bravo mesh file".
  // The first entry joins the extensions in that same new order.
  ASSERT_EQ(host.BuildPluginFilter(filter, true), 0);
  EXPECT_EQ(filter, Bytes({"All formats", "*.tmx;*.brv", "A text mesh file", "*.tmx", "Bravo mesh file",
                           "*.brv", ""}));
  // From the filter on, index n is the dialog's type n.
  std::string name;
  // Index 0 was "Bravo mesh" before the filter was built. Building it reorders the format list
  // itself, so an index taken earlier may now mean another format.
  ASSERT_EQ(host.GetFormatName(name, 0), 0);
  EXPECT_EQ(name, "Text mesh");

  // The label of the joined entry is read at each build, so a changed text shows in the next
  // filter. With false the entry is left out altogether.
  services.texts[0] = "Every format";
  ASSERT_EQ(host.BuildPluginFilter(filter, false), 0);
  EXPECT_EQ(filter, Bytes({"A text mesh file", "*.tmx", "Bravo mesh file", "*.brv", ""}));
  ASSERT_EQ(host.BuildPluginFilter(filter, true), 0);
  // Twelve characters of "Every format" plus the zero byte that ends them make 13.
  EXPECT_EQ(filter.substr(0, 13), std::string("Every format") + '\0');
}

TEST_F(PluginFolderTest, FormatLookupsAndTheirErrors) {
  Install("importer.tno");
  ASSERT_EQ(Load(".tno"), 0);
  int32_t index = -1;
  // Format extensions match without regard to case: ".TMX" finds ".tmx". The extension of a
  // library file, by contrast, is compared byte for byte.
  EXPECT_EQ(host.FindFormatByExtension(".TMX", index), 0);
  EXPECT_STREQ(host.Format(uint32_t(index))->extension, ".tmx");
  EXPECT_EQ(host.FindFormatByExtension(".zzz", index), TN_ERR_WRONG_KIND);
  std::string text;
  // The importer has two formats, so 0 and 1 are valid; 2 is the first index past the end and -1
  // lies below the start.
  EXPECT_EQ(host.GetFormatExtension(text, 2), TN_ERR_BAD_INDEX);
  EXPECT_EQ(host.GetFormatName(text, -1), TN_ERR_BAD_INDEX);
  EXPECT_EQ(host.CallPlugin(Plug_eCompressionDialog, nullptr, 2), TN_ERR_BAD_INDEX);

  ASSERT_EQ(host.UnloadPluginLibraries(), 0);
  // Unloading the libraries also drops their formats, so even index 0 is out of range. The lists
  // still exist, which is why no call here answers TN_ERR_NO_LISTS.
  EXPECT_EQ(host.CallPlugin(Plug_eCompressionDialog, nullptr, 0), TN_ERR_BAD_INDEX);
  EXPECT_EQ(host.FindFormatByExtension(".tmx", index), TN_ERR_NOT_FOUND);
  EXPECT_EQ(host.BuildPluginFilter(text, true), TN_ERR_NOT_FOUND);
  EXPECT_FALSE(IsLoaded(folder + "/importer.tno"));
  EXPECT_EQ(Messages("importer").back(), Plug_eTerminate);
}

// A newer minor only gave meaning to reserved bytes: a library built against minor 0 still loads.
TEST_F(PluginFolderTest, AnOlderMinorOfTheSameMajorLoads) {
  static_assert(TN_PLUGIN_ABI_MINOR > 0, "the case needs a minor below the program's");
  Install("oldminor.tno");
  ASSERT_EQ(Load(".tno"), 0);
  ASSERT_EQ(host.FormatCount(), 1u);
  EXPECT_STREQ(host.Format(0)->name, "Charlie mesh");
  EXPECT_TRUE(IsLoaded(folder + "/oldminor.tno"));
}

TEST_F(PluginFolderTest, UnloadingTerminatesEachLibraryOnce) {
  Install("importer.tno");
  ASSERT_EQ(Load(".tno"), 0);
  // Loading has already queried once. This second query reuses the running library and, with true,
  // unloads it at the end.
  ASSERT_EQ(host.QueryPluginFormats(true), 0);
  EXPECT_FALSE(IsLoaded(folder + "/importer.tno"));
  host.FreePlugins();
  // 0 is the start, 2 the count, 3 a describe and 1 the terminate. The load gives 0, 2, 3, 3 and
  // the second query 2, 3, 3, 1, with no second start. FreePlugins must not add another 1 for a
  // library already unloaded.
  EXPECT_EQ(Messages("importer"), (std::vector<int>{0, 2, 3, 3, 2, 3, 3, 1}));
}

TEST_F(PluginFolderTest, LibrariesThatContributeNothing) {
  Install("importer.tno");
  Install("upper.TNO");
  Install("initfail.tno");
  Install("emptydesc.tno");
  ASSERT_EQ(Load(".tno"), 0);
  std::vector<std::string> names;
  for (uint32_t i = 0; i < host.FormatCount(); ++i) names.push_back(host.Format(i)->name);
  // The upper-case name is found but its extension is not ".tno" byte for byte; a failed start
  // gives no formats; an empty description is not listed, its neighbour is.
  EXPECT_EQ(names, (std::vector<std::string>{"Bravo mesh", "Delta mesh", "Text mesh"}));
  // Every file found is counted, including the two that end up unloaded; the count says nothing
  // about how many libraries gave formats.
  EXPECT_EQ(host.LibraryCount(), 4u);
  EXPECT_TRUE(Log("upper").empty());
  EXPECT_FALSE(IsLoaded(folder + "/upper.TNO"));
  // A library whose start fails gets no further message, not even terminate, before it is
  // unloaded.
  EXPECT_EQ(Messages("initfail"), (std::vector<int>{Plug_eInit}));
  EXPECT_FALSE(IsLoaded(folder + "/initfail.tno"));
}

TEST_F(PluginFolderTest, TheWorkingDirectoryStaysInEveryCall) {
  Install("importer.tno");
  const std::string before = WorkingDirectory();
  ASSERT_EQ(Load(".tno"), 0);
  // Freed before the log is read, so that the terminate message is checked as well.
  host.FreePlugins();
  EXPECT_EQ(WorkingDirectory(), before);
  const std::vector<std::string> lines = Log("importer");
  ASSERT_EQ(lines.size(), 7u);  // five messages and two describe lines
  for (const std::string& line : lines) {
    if (line.rfind("msg ", 0) != 0) continue;
    // The space after the path matters: without it /tmp/a would also match a line that says
    // /tmp/ab.
    EXPECT_NE(line.find(" cwd " + before + " "), std::string::npos) << line;
  }
}

// Each refused library: never called, not loaded afterwards.
TEST_F(PluginFolderTest, RefusedLibraries) {
  struct Case {
    const char* what;
    // Base name of the log the library would write if it were called. It goes with the built
    // library, not the installed name: the copy reached through link.tno still logs as "importer".
    const char* log;
    std::function<std::string(PluginFolderTest&)> setUp;  // the path the library would load from
    bool needsRoot = false;
  };
  const std::vector<Case> cases = {
      {"another ABI major", "newabi", [](PluginFolderTest& t) { return t.Install("newabi.tno"); }},
      {"no ABI word", "noabi", [](PluginFolderTest& t) { return t.Install("noabi.tno"); }},
      {"no entry of its kind", "noentry", [](PluginFolderTest& t) { return t.Install("noentry.tno"); }},
      {"file writable by group", "importer",
       [](PluginFolderTest& t) { return t.Install("importer.tno", "", 0775); }},
      {"file writable by others", "importer",
       [](PluginFolderTest& t) { return t.Install("importer.tno", "", 0757); }},
      {"folder writable by group", "importer",
       [](PluginFolderTest& t) {
         // The loop has just set the folder to 0755, so the added write bit is the only thing that
         // differs from a folder that loads.
         chmod(t.folder.c_str(), 0775);
         return t.Install("importer.tno");
       }},
      {"folder writable by others", "importer",
       [](PluginFolderTest& t) {
         chmod(t.folder.c_str(), 0757);
         return t.Install("importer.tno");
       }},
      {"symlink out of the folder", "importer",
       [](PluginFolderTest& t) {
         const std::string outside = t.temp.File("outside.tno");
         fs::copy_file(Built("importer.tno"), outside);
         chmod(outside.c_str(), 0755);
         fs::create_symlink(outside, t.folder + "/link.tno");
         // The target's path is returned, not the link's, because a mapped library is known by its
         // real path.
         return outside;
       }},
      {"another owner", "importer",
       [](PluginFolderTest& t) {
         const std::string path = t.Install("importer.tno");
         // EXPECT rather than ASSERT, since a gtest ASSERT returns without a value and cannot
         // stand in a function that returns a string.
         EXPECT_EQ(chown(path.c_str(), 4242, 4242), 0);
         return path;
       },
       true},
      {"only in the working directory and on the library path", "importer",
       [](PluginFolderTest& t) {
         const std::string elsewhere = t.temp.File("cwd");
         fs::create_directory(elsewhere);
         chmod(elsewhere.c_str(), 0755);
         const std::string path = elsewhere + "/importer.tno";
         fs::copy_file(Built("importer.tno"), path);
         chmod(path.c_str(), 0755);
         // The plug-in folder stays empty here. The library can be reached only through the
         // working directory or the loader's search path, and neither may be searched.
         fs::current_path(elsewhere);
         setenv("LD_LIBRARY_PATH", elsewhere.c_str(), 1);
         return path;
       }},
  };
  const fs::path start = fs::current_path();
  const char* libraryPath = getenv("LD_LIBRARY_PATH");
  // The text is copied because a later setenv can invalidate what getenv returned. The old pointer
  // is used afterwards only to tell whether the variable was set.
  const std::string savedLibraryPath = libraryPath ? libraryPath : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && geteuid() != 0) continue;  // only root can give a file away
    // A fresh folder for each case, so that no mode, file or log of the previous one decides the
    // result.
    fs::remove_all(folder);
    fs::create_directory(folder);
    chmod(folder.c_str(), 0755);
    const std::string path = c.setUp(*this);
    EXPECT_EQ(Load(".tno"), TN_ERR_NO_PLUGIN);
    EXPECT_FALSE(IsLoaded(path));
    EXPECT_FALSE(fs::exists(fs::path(path).parent_path() / (std::string(c.log) + ".log")));
    // The log is looked for in both places, since in the link case the scanned folder is not the
    // one that holds the real file.
    EXPECT_FALSE(fs::exists(folder + "/" + c.log + ".log"));
    host.FreePlugins();
    fs::current_path(start);
    if (libraryPath)
      setenv("LD_LIBRARY_PATH", savedLibraryPath.c_str(), 1);
    else
      unsetenv("LD_LIBRARY_PATH");
  }
}

TEST_F(PluginFolderTest, ALinkInsideTheFolderLoads) {
  fs::create_directory(folder + "/real");
  chmod((folder + "/real").c_str(), 0755);
  // The real file ends in ".bin"; only the link's name has to carry the searched extension, while
  // the target must lie below the plug-in folder.
  const std::string real = folder + "/real/importer.bin";
  fs::copy_file(Built("importer.tno"), real);
  chmod(real.c_str(), 0755);
  fs::create_symlink(real, folder + "/importer.tno");
  ASSERT_EQ(Load(".tno"), 0);
  EXPECT_TRUE(IsLoaded(real));
}

TEST_F(PluginFolderTest, DefaultFoldersFollowTheProgramAndTheDataHome) {
  const char* saved = getenv("XDG_DATA_HOME");
  const std::string keep = saved ? saved : "";
  setenv("XDG_DATA_HOME", "/data/home", 1);
  std::vector<std::string> folders = DefaultPluginFolders();
  ASSERT_EQ(folders.size(), 2u);
  // The path is compared as text, so the "/.." must stay in it unresolved.
  EXPECT_EQ(folders[0],
            fs::canonical("/proc/self/exe").parent_path().string() + "/../lib/tarnvale3d/plugins");
  EXPECT_EQ(folders[1], "/data/home/tarnvale3d/plugins");
  // A relative data home is not used; the working directory never is.
  setenv("XDG_DATA_HOME", "data", 1);
  folders = DefaultPluginFolders();
  for (const std::string& f : folders) EXPECT_EQ(f[0], '/') << f;
  if (saved)
    setenv("XDG_DATA_HOME", keep.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}
