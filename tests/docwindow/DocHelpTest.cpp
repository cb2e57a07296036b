// Help over a data folder of the test's own: the page a name opens, and the warning for a page
// that is a folder or a help folder that is a file (the program's own data folder has neither).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "docwindow/CDocHelp.h"
#include "quorl/CCanvas.h"
#include "quorl/QuorlResults.h"
#include "support/QuorlTempDir.h"

namespace {

class RecordingHelpHost : public CDocHelp::Host {
 public:
  explicit RecordingHelpHost(std::string folder) : folder_(std::move(folder)) {}
  std::string DataFolder() const override { return folder_; }
  void ShowWarning(int32_t n) override { warnings.push_back(n); }
  void ShowHelpWarning(int32_t n, const std::string&) override { warnings.push_back(n); }

  std::vector<int32_t> warnings;

 private:
  std::string folder_;
};

void Touch(const std::string& path) { std::ofstream(path) << "<html></html>"; }

}  // namespace

TEST(DocHelp, OpensTheNamedPageOrWarnsWhatIsMissing) {
  QuorlTempDir temp;
  // "data": help pages, one of them a folder; "flat": its help is a file, not a folder.
  const std::string data = temp.File("data"), flat = temp.File("flat");
  std::filesystem::create_directories(data + "/help/folder.html");
  Touch(data + "/help/index.html");
  Touch(data + "/help/guide.html");
  std::filesystem::create_directories(flat);
  Touch(flat + "/help");

  struct Case {
    const char* label;
    std::string folder;
    const char* name;
    const char* opened;  // the page the viewer gets, "" for none
    int32_t result;
    std::vector<int32_t> warnings;
  };
  const std::vector<int32_t> missing{CDocHelp::kWarningHelpMissing};
  const Case cases[] = {
      {"a page other than the index", data, "guide.html", "guide.html", 0, {}},
      {"a page that is a folder", data, "folder.html", "", kResultNotFound, missing},
      {"a help folder that is a file", flat, "index.html", "", kResultNotFound, missing},
  };
  CCanvas canvas("help test", {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RecordingHelpHost host(c.folder);
    CDocHelp help(host, canvas);
    std::vector<std::string> opened;
    help.SetOpener([&](const std::string& path) {
      opened.push_back(path);
      return 0;
    });
    EXPECT_EQ(help.OpenFile(c.name), c.result);
    const std::vector<std::string> expected =
        *c.opened ? std::vector<std::string>{c.folder + "/help/" + c.opened} : std::vector<std::string>{};
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(host.warnings, c.warnings);
  }
}
