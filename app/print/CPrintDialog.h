#pragma once
// Our print dialog: where the page goes (a printer of the printing system, or "Print to file",
// which then asks for the file), how many copies, on which paper, portrait or landscape.
#include <cstdint>
#include <string>
#include <vector>

#include "app/print/CPrintModalCanvas.h"
#include "files/print/PrintLayout.h"

struct CPrintChoice {
  std::string printer;  // empty when printing to a file
  std::string path;     // the file, when printing to one
  int32_t copies = 1;
  CPaper paper = CPaper::kA4;
  bool landscape = false;  // the sheet turned, its long side across
};

class CPrintDialog : public CPrintModalCanvas {
 public:
  static constexpr const char* kCanvasName = "print";
  static constexpr const char* kToFile = "Print to file";
  static constexpr int32_t kRowHeight = 18;
  enum : int32_t { kOk = 1, kCancel = 2 };

  // The destinations are the printers given, then "Print to file".
  CPrintDialog(CConsole* console, const std::vector<std::string>& printers);

  // Runs the dialog from `choice` (copies and paper): 0 with the choice made, 24 when it or the
  // file dialog after it is cancelled, 26 when it cannot be made.
  int32_t Choose(CPrintChoice& choice);

  const std::vector<std::string>& Destinations() const { return destinations_; }
  int32_t Selected() const { return selected_; }
  void Select(int32_t index);
  // The first destination shown in the list.
  int32_t FirstShown() const { return first_; }
  int32_t RowsShown() const;
  void DrawList(CImage& dest, const QRect& area);

 protected:
  int32_t Prepared() override;
  void Pressed(CElement* element) override;
  void Confirmed() override;
  int32_t Scripted(int32_t answer) override;
  bool Key(const CEvent& event) override;

 private:
  // The file a page is printed to, chosen as every other file of the program: 0, or 24.
  int32_t ChooseFile(std::string& path);
  std::vector<std::string> destinations_;
  int32_t selected_ = 0;
  int32_t first_ = 0;
  CPrintChoice* choice_ = nullptr;
};
