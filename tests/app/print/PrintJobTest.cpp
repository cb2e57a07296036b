#include <gtest/gtest.h>

#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "PrintFixture.h"
#include "app/print/CPrintDialog.h"
#include "app/print/CPrintJob.h"
#include "app/print/PrintCommands.h"
#include "quorl/CFailedFile.h"
#include "quorl/CImage.h"
#include "quorl/CResultTexts.h"
#include "quorl/CRunLoop.h"
#include "quorl/QuorlResults.h"
#include "support/PdfPages.h"

namespace {

// Every row of the picture has its own colour: row y is (y & 255, y >> 8, 7).
CImage Rows(int32_t width, int32_t height) {
  CImage im(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      im.SetPixel(x, y, 0xFF000007u | uint32_t(y & 255) << 16 | uint32_t(y >> 8) << 8);
  return im;
}

std::string RowBytes(int32_t y, int32_t width) {
  std::string row;
  for (int32_t x = 0; x < width; ++x) row += std::string{char(y & 255), char(y >> 8), char(7)};
  return row;
}

class Printing : public PrintTest {
 protected:
  // The words the window reports a failure in: the noted file (or printer) and the reason.
  static std::string ReportOf(int32_t result) {
    CResultTexts texts;
    EXPECT_EQ(texts.ReadFromFolder(TARNVALE_DATA_DIR), 0);
    const CFailedFile* noted = CRunLoop::Loop() ? CRunLoop::Loop()->NotedFile() : nullptr;
    return texts.Message(result, noted && noted->error == result ? noted : nullptr);
  }
  // A print command that fails is a failure of its own, named with the printer, never taken
  // for a want of memory (which the window would leave unsaid).
  static void ExpectPrinterFailureSaidSo(int32_t result) {
    EXPECT_NE(result, kResultOutOfMemory);
    EXPECT_NE(result, kResultOK);
    const std::string report = ReportOf(result);
    EXPECT_NE(report.find("\"office\""), std::string::npos) << report;
    EXPECT_NE(report.find("print"), std::string::npos) << report;
    EXPECT_EQ(report.find("memory"), std::string::npos) << report;
  }
};

// The whole way to a printer: the dialog (second printer, two copies), the bands, lp's
// arguments, and the page lp received.
TEST_F(Printing, APictureGoesToThePrinterInBands) {
  CPrintJob job(&appl.Console(), Settings());
  const CImage picture = Rows(40, 300);
  Settings() = {true, 300, 5};    // the printer, made by the print, starts again from 72 dpi
  script.WaitMs(5).Key(kVkDown);  // office -> lab
  Erase(1);
  Type("2");
  script.WaitMs(5).Key(kVkReturn, 13);
  ASSERT_EQ(job.PrintImage(picture, "My\tscene\n"), kResultOK);

  EXPECT_EQ(LpArguments(),
            (std::vector<std::string>{"-d", "lab", "-n", "2", "-t", "Myscene", LpArguments().back()}));
  const std::string sent = LpArguments().back();
  EXPECT_EQ(sent.front(), '/') << "an absolute path";
  EXPECT_FALSE(std::filesystem::exists(sent)) << "the spool file is removed afterwards";
  EXPECT_TRUE(SpoolFiles().empty());

  const PdfPages pdf = PdfPages::Read(LpCopy());
  ASSERT_EQ(pdf.error, "");
  EXPECT_EQ(pdf.pages, 1);
  ASSERT_EQ(pdf.images.size(), 3u);
  EXPECT_EQ(pdf.images.at("S0").height, 128);
  EXPECT_EQ(pdf.images.at("S1").height, 128);
  EXPECT_EQ(pdf.images.at("S2").height, 44);
  // The last band ends with the picture's last row.
  const PdfImage& last = pdf.images.at("S2");
  EXPECT_EQ(last.pixels.substr(0, 120), RowBytes(256, 40));
  EXPECT_EQ(last.pixels.substr(last.pixels.size() - 120), RowBytes(299, 40));
  ASSERT_EQ(pdf.drawn.size(), 3u);

  // Making the printer set the resolution back to 72: 600/72 on the page, centred.
  const CPrinter& p = *job.Printer();
  EXPECT_EQ(p.Choice().copies, 2);
  EXPECT_EQ(p.RowsSent(), 300);
  EXPECT_EQ(p.Placement().width, 333);
  EXPECT_EQ(p.Placement().x, (p.PageWidth() - 333) / 2);
}

TEST_F(Printing, CancelFailureAndMissingPrinters) {
  const CImage picture = Rows(8, 10);
  {
    SCOPED_TRACE("Esc in the print dialog");
    CPrintJob job(&appl.Console(), Settings());
    script.WaitMs(5).Key(kVkEscape, 27);
    EXPECT_EQ(job.PrintImage(picture, "a"), kResultCancelled);
    EXPECT_EQ(job.Printer(), nullptr) << "a failed choice deletes the printer";
    EXPECT_TRUE(LpArguments().empty());
  }
  {
    SCOPED_TRACE("Cancel pressed");
    CPrintJob job(&appl.Console(), Settings());
    headless->QueueAnswer(CPrintDialog::kCancel);
    EXPECT_EQ(job.PrintImage(picture, "a"), kResultCancelled);
    EXPECT_TRUE(LpArguments().empty());
  }
  {
    SCOPED_TRACE("lp fails");
    setenv("FAKE_LP_STATUS", "1", 1);
    CPrintJob job(&appl.Console(), Settings());
    headless->QueueAnswer(CPrintDialog::kOk);
    ExpectPrinterFailureSaidSo(job.PrintImage(picture, "a"));
    EXPECT_EQ(LpArguments().at(1), "office");
    EXPECT_TRUE(SpoolFiles().empty()) << "the spool file is removed also after a failure";
    unsetenv("FAKE_LP_STATUS");
  }
  {
    SCOPED_TRACE("lp missing");
    std::filesystem::remove(bin_.Path() + "/lp");
    setenv("PATH", bin_.Path().c_str(), 1);
    CPrintJob job(&appl.Console(), Settings());
    headless->QueueAnswer(CPrintDialog::kOk);
    ExpectPrinterFailureSaidSo(job.PrintImage(picture, "a"));
    EXPECT_TRUE(SpoolFiles().empty());
  }
}

TEST_F(Printing, PrintToFile) {
  FakeLpstat("exit 1");  // no printing system: only the file remains
  const std::string target = OutFolder() + "/page.pdf";
  std::ofstream(target) << "older";
  const CImage picture = Rows(16, 129);
  CPrintJob job(&appl.Console(), Settings());
  headless->QueueAnswer(CPrintDialog::kOk);
  headless->QueuePath(target);
  ASSERT_EQ(job.PrintImage(picture, "file"), kResultOK);
  const PdfPages pdf = PdfPages::Read(target);
  ASSERT_EQ(pdf.error, "");
  EXPECT_EQ(pdf.images.size(), 2u);
  EXPECT_EQ(pdf.images.at("S1").height, 1);
  EXPECT_TRUE(LpArguments().empty());
  EXPECT_EQ(std::filesystem::directory_iterator(OutFolder())->path().filename(), "page.pdf")
      << "nothing but the file is left beside it";

  // The file dialog cancelled.
  headless->QueueAnswer(CPrintDialog::kOk);
  headless->QueuePath("");
  EXPECT_EQ(job.PrintImage(picture, "file"), kResultCancelled);
}

// A page whose file cannot be made is no refusal of the printing system, which the window leaves
// unsaid: the job answers why, in the words of a file's failure, with the file noted, so that the
// window names it; nothing is left behind.
TEST_F(Printing, APageFileThatCannotBeMadeIsNamedWithTheReason) {
  FakeLpstat("exit 1");
  std::filesystem::create_directories(OutFolder() + "/a folder.pdf");
  const struct {
    std::string path;
    int32_t result;
    const char* reason;
  } cases[] = {
      {OutFolder() + "/missing/page.pdf", kResultFileNotFound, "does not exist"},
      {OutFolder() + "/" + std::string(300, 'a') + ".pdf", kResultBadName, "name cannot be used"},
      {OutFolder() + "/a folder.pdf", kResultNotAFile, "a folder"},
  };
  CPrintJob job(&appl.Console(), Settings());
  for (const auto& c : cases) {
    headless->QueueAnswer(CPrintDialog::kOk);
    headless->QueuePath(c.path);
    EXPECT_EQ(job.PrintImage(Rows(16, 20), "file"), c.result) << c.path;
    const std::string report = ReportOf(c.result);
    EXPECT_NE(report.find("The page \"" + c.path + "\" could not be written: "), std::string::npos) << report;
    EXPECT_NE(report.find(c.reason), std::string::npos) << report;
  }
  EXPECT_FALSE(std::filesystem::exists(OutFolder() + "/missing"));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(OutFolder())) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"a folder.pdf"}) << "a partial page was left";
  EXPECT_TRUE(std::filesystem::is_empty(OutFolder() + "/a folder.pdf"));

  // The longest names the folder takes are printed to: the page's working file has a name of its own.
  const std::string longest = OutFolder() + "/" + std::string(251, 'b') + ".pdf";
  headless->QueueAnswer(CPrintDialog::kOk);
  headless->QueuePath(longest);
  EXPECT_EQ(job.PrintImage(Rows(16, 20), "file"), kResultOK);
  EXPECT_EQ(PdfPages::Read(longest).error, "");
}

// Printed to a file on a disk with no room left: the job says the disk is full (so that the
// window can say it), and the older file is left whole with nothing beside it.
TEST_F(Printing, PrintToAFullDiskSaysSoAndKeepsTheOlderFile) {
  TempFolder full;
  if (mount("tarnvale-print", full.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=128k,mode=0700") != 0)
    GTEST_SKIP() << "a small tmpfs cannot be mounted here (" << std::strerror(errno) << ")";
  struct Unmount {
    const std::string& path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{full.Path()};
  FakeLpstat("exit 1");
  const std::string target = full.Path() + "/page.pdf";
  std::ofstream(target) << "older";
  {
    // What room is left is taken by another file.
    std::ofstream filler(full.Path() + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {}
  }
  CPrintJob job(&appl.Console(), Settings());
  headless->QueueAnswer(CPrintDialog::kOk);
  headless->QueuePath(target);
  EXPECT_EQ(job.PrintImage(Rows(200, 300), "file"), kResultDiskFull);
  const std::string report = ReportOf(kResultDiskFull);
  EXPECT_NE(report.find("The page \"" + target + "\""), std::string::npos)
      << "a printed page is no picture: " << report;
  EXPECT_NE(report.find("disk is full"), std::string::npos) << report;
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "older");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(full.Path())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"filler", "page.pdf"})) << "the partial page is removed";
}

TEST_F(Printing, AWidePictureShrinksToTheLetterPage) {
  // 1500 x 1000 at 150 dpi on Letter (5100 x 6600 at 600 dpi): scale 4, shrunk by 0.85.
  CPrinter printer("doc", &appl.Console(), Settings());
  Settings().dpi = 150;
  printer.SetChoice({"office", "", 1, CPaper::kLetter});
  ASSERT_EQ(printer.StartDocument(1500, 1000), kResultOK);
  ASSERT_EQ(printer.StartPrintPage(), kResultOK);
  EXPECT_EQ(printer.Placement().width, 5100);
  EXPECT_EQ(printer.Placement().height, 3400);
  EXPECT_EQ(printer.Placement().x, 0);
  EXPECT_EQ(printer.Placement().y, 1600);
  EXPECT_NE(printer.SpoolPath(), "");
  const std::string spool = printer.SpoolPath();
  const std::vector<uint32_t> rows(1500 * 128, 0xFF000000u);
  EXPECT_EQ(printer.PrintBand(rows.data(), 1500, 128), kResultOK);
  EXPECT_EQ(printer.RowsSent(), 128);
  EXPECT_EQ(printer.EndPrintPage(), kResultOK);
  EXPECT_EQ(printer.PrintBand(rows.data(), 1500, 128), 15) << "a band outside a page";
  EXPECT_EQ(printer.EndDocument(), kResultOK);
  EXPECT_FALSE(std::filesystem::exists(spool));
  const PdfPages pdf = PdfPages::Read(LpCopy());
  ASSERT_EQ(pdf.drawn.size(), 1u);
  EXPECT_DOUBLE_EQ(pdf.drawn[0].width, 612);
  EXPECT_DOUBLE_EQ(pdf.drawn[0].height, 435 * 0.12);  // trunc(128 x 3.4) pixels
  EXPECT_DOUBLE_EQ(pdf.drawn[0].y, (6600 - 1600 - 435) * 0.12);
}

TEST_F(Printing, TheDialogsList) {
  CPrintDialog d(&appl.Console(), ListPrinters());
  ASSERT_EQ(d.Destinations(), (std::vector<std::string>{"office", "lab", CPrintDialog::kToFile}));
  // A press on the third row, copies refused until they are positive.
  CPrintChoice choice;
  choice.copies = 3;
  choice.paper = CPaper::kLetter;
  script.WaitMs(5).Then([&](CConsole&) {
    CElement* list = nullptr;
    ASSERT_EQ(d.FindByName("destinations", &list), kResultOK);
    const QRect r = list->PhLocation();
    CEvent e;
    e.kind = CEvent::kButtonDown, e.button = 1;
    e.where = d.LocalToQuorlDesktop({r.left + 10, r.top + 2 + 2 * CPrintDialog::kRowHeight + 5});
    appl.Console().Post(e);
  });
  Erase(1);
  script.WaitMs(5).Key(kVkReturn, 13);  // refused: no copies, and said so over the dialog
  std::vector<std::string> seen;
  NoteMessageBox(seen);
  Type("4");
  script.WaitMs(5).PressAt(d, "paper a4");
  script.WaitMs(5).PressAt(d, "page landscape");
  script.WaitMs(5).PressAt(d, "ok");
  headless->QueuePath(OutFolder() + "/x.pdf");
  ASSERT_EQ(d.Choose(choice), kResultOK);
  EXPECT_EQ(seen,
            (std::vector<std::string>{"Number of copies error: Number of copies cannot be less than 1!"}));
  EXPECT_EQ(choice.printer, "");
  EXPECT_EQ(choice.path, OutFolder() + "/x.pdf");
  EXPECT_EQ(choice.copies, 4);
  EXPECT_EQ(choice.paper, CPaper::kA4);
  EXPECT_TRUE(choice.landscape);
}

// A landscape page is the sheet turned: the PDF's page is wider than high and a wide picture
// fits it larger than it fits the upright page. The picture prints at Page Setup's resolution
// (72 dpi at first: one picture pixel a point) on a page laid out at 600 dpi.
TEST_F(Printing, ALandscapePageTurnsTheSheetAndTheWidePictureFitsIt) {
  struct Case {
    bool landscape;
    double mediaWidth, mediaHeight;
    int32_t printedWidth;
  } const cases[] = {{false, 595.3, 841.9, 4961}, {true, 841.9, 595.3, 5333}};
  for (const Case& c : cases) {
    CPrinter printer("doc", &appl.Console(), Settings());
    CPrintChoice choice{"office", "", 1, CPaper::kA4};
    choice.landscape = c.landscape;
    printer.SetChoice(choice);
    ASSERT_EQ(printer.StartDocument(640, 480), kResultOK);
    ASSERT_EQ(printer.StartPrintPage(), kResultOK);
    EXPECT_EQ(printer.Placement().width, c.printedWidth) << c.landscape;
    const std::vector<uint32_t> rows(640 * 480, 0xFF000000u);
    ASSERT_EQ(printer.PrintBand(rows.data(), 640, 480), kResultOK);
    ASSERT_EQ(printer.EndPrintPage(), kResultOK);
    ASSERT_EQ(printer.EndDocument(), kResultOK);
    const PdfPages pdf = PdfPages::Read(LpCopy());
    ASSERT_EQ(pdf.error, "");
    EXPECT_NEAR(pdf.mediaWidth, c.mediaWidth, 1.0) << c.landscape;
    EXPECT_NEAR(pdf.mediaHeight, c.mediaHeight, 1.0) << c.landscape;
  }
}

TEST_F(Printing, TheListScrollsWithItsSelection) {
  std::vector<std::string> many;
  for (int i = 0; i < 12; ++i) many.push_back(std::to_string(100 + i));
  CPrintDialog d(&appl.Console(), many);
  ASSERT_EQ(d.Build(), kResultOK);
  const int32_t rows = d.RowsShown();
  ASSERT_GT(rows, 1);
  d.Select(12);
  EXPECT_EQ(d.FirstShown(), 13 - rows);
  d.Select(99);
  EXPECT_EQ(d.Selected(), 12);
  d.Select(-4);
  EXPECT_EQ(d.Selected(), 0);
  EXPECT_EQ(d.FirstShown(), 0);
}

TEST(PrintCommands, PrinterNamesAndTitles) {
  EXPECT_EQ(PrintTitle("a\x01"
                       "b\x7F"
                       "c\td"),
            "abcd");
  EXPECT_EQ(PrintTitle("\n\r"), "Picture");
  EXPECT_EQ(PrintTitle("Caf\xE9 3D"), "Café 3D") << "the interface's character set goes to lp as UTF-8";
  EXPECT_EQ(SendToPrinter("relative.pdf", "office", 1, "t"), 9);
  EXPECT_EQ(SendToPrinter("/x.pdf", "-o", 1, "t"), 9) << "a name lp would read as an option";
  EXPECT_EQ(SendToPrinter("/x.pdf", "office", 0, "t"), 9);
}

TEST_F(Printing, AHungLpstatIsGivenUp) {
  FakeLpstat("echo office; exec sleep 10");
  EXPECT_TRUE(ListPrinters(200).empty());
  FakeLpstat("printf 'one\\r\\ntwo'");
  EXPECT_EQ(ListPrinters(), (std::vector<std::string>{"one", "two"}));
}

}  // namespace
