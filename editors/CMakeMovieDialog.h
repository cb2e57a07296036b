#pragma once
// The dialog "make movie": the movie format among those the movie plug-ins offer, its
// compression (the plug-in's own dialog), the destination file and the time range. "ok" does
// not render: it queues "render movie" for the document window, which then asks the dialog for
// the format, the output block and the two times. An existing file is replaced only once the
// user agreed (the replace prompt, or the save dialog that said the file exists) and only when
// the movie is written: the writer swaps its finished file in. While the animation has no
// length, "Whole animation" is greyed and the status line says why.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CMenuTable.h"
#include "app/CPaletteCanvas.h"
#include "editors/CTextFieldSet.h"
#include "editors/MovieTime.h"
#include "files/plugins/CPluginServices.h"
#include "plugins/include/tn_plugin.h"
#include "quorl/CFoStyle.h"

class CDocumentView;
class CUIController;
struct CMovieRequest;

class CMakeMovieDialog : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "make movie";
  static constexpr int32_t kFormatMenuNumber = 550;
  static constexpr const char* kMovieExtension = ".tnm";
  // The class of a movie message that renders the editing view's frames.
  static constexpr const char* kWireClass = "wire";
  enum : int32_t { kRangeDuration = 1, kRangeWorking = 2 };
  // Element messages go through this to the deferred queue (the bus's by default).
  using DeferFunction = std::function<bool(const CElementMessage&)>;

  CMakeMovieDialog(CUICommandFunction& function, CResourceEnv* env, CUIController& controller);
  ~CMakeMovieDialog() override;

  int32_t SetupFromResource(CResourceEnv* env) override;
  // Fills the dialog from the document and brings it up.
  int32_t Open();
  int32_t HandleElementMessage(CElementMessage& message) override;
  static int32_t Heartbeat(void* data, CCFEntryParms* parms);

  // The range in seconds.
  double StartTime() const;
  double EndTime() const;
  // What the document window renders: 0, or 6 before a format was chosen.
  int32_t MovieRequest(CMovieRequest& out);

  int32_t BuildFormatMenu();
  // Asks the chosen format's plug-in for its compression (with its dialog unless `noDialog`) and
  // shows the format, compression, file name and folder; 6 without formats.
  int32_t RefreshFormat(bool noDialog);
  int32_t ChooseFormat(QPoint desktop);
  void ShowFormatName();
  void ShowDestination();
  // The save dialog: 0, 24 when cancelled, or its error.
  int32_t ChooseDestination();
  void SetRange(int32_t which);
  // Whether the whole animation can be chosen: only once the animation has a length.
  bool WholeAnimationAvailable() const;
  // Greys "Whole animation" (its caption, its button, the reason in the status line) while it
  // cannot be chosen, and shows it plain again when it can.
  void ShowWholeAnimationChoice();
  // Whether a movie writer offers a format to make the movie in.
  bool HasFormats() const { return formatMenu_ && formatMenu_->Count() > 0; }
  // Greys "Make Movie" while there is no format; the line under the format then names each writer
  // left out and why (or says none is installed), and the status line says why nothing can be made.
  void ShowMakeChoice();
  // Whether the chosen format has options that "Options..." shows.
  bool FormatHasOptions() const;
  // Greys "Options..." while the chosen format has none; the status line says so when nothing
  // more pressing stands there, and after a press of the greyed button.
  void ShowOptionsChoice();
  void ShowTimes();
  // A typed time (a "text edit" notice of one of the eight fields).
  void UpdateTimeField(const CElementMessage& message);
  void ValidateRange(bool editingStart);

  // Queues the movie message with the modifiers held now; false (and told) when the queue is full.
  bool QueueMovieMessage();
  void SetDeferFunction(DeferFunction defer) { defer_ = std::move(defer); }

  const std::string& FormatName() const { return formatName_; }
  int32_t FormatIndex() const { return formatIndex_; }
  const CMenuTable* FormatMenu() const { return formatMenu_.get(); }
  PlugOutputBlock& Request() { return *request_; }
  const MovieTime& Start() const { return start_; }
  const MovieTime& End() const { return end_; }
  double FramesPerSecond() const { return fps_; }
  // The file the user agreed to replace ("" for none).
  const std::string& ApprovedReplace() const { return approvedReplace_; }
  // The movie's path as "ok" makes it: the destination's folder and the file name.
  std::string TargetPath() const;
  // The movie named after the document: its file's name (UTF-8, as the disk has it), or its title
  // while it has no file.
  std::string DefaultFileName() const;
  // "fname" shows the request's file name as the interface draws text.
  void ShowFileName();
  CTextFieldSet& Fields() { return fields_; }

 private:
  CDocumentView* Window() const;
  CElement* Named(const char* name) const;
  std::vector<std::string> PluginFolders() const;
  void SetText(const char* element, const std::string& text);
  void LightRangeButtons(double duration, double working);
  MovieTime& TimeOfField(int32_t index);
  void RewriteTime(bool start);
  int32_t Confirm();
  // The replace prompt's answers, while this dialog is hidden.
  int32_t HandleReplaceAnswer(CElementMessage& message);
  void HideReplacePrompt();

  CUIController& controller_;
  std::unique_ptr<CMenuTable> formatMenu_;
  std::string formatName_;
  // The names of the menu's formats, whole, in item order.
  std::vector<std::string> formatNames_;
  std::vector<bool> formatOptions_;  // by format, whether it has options
  // The writers the last look for formats left out, with why.
  std::vector<PluginRefusal> refusedWriters_;
  int32_t formatIndex_ = 0;
  std::unique_ptr<PlugOutputBlock> request_;
  double savedFps_ = 0;
  MovieTime start_;
  MovieTime end_;
  double fps_ = 30;
  CTextFieldSet fields_;
  // The caption of "Whole animation" as the resource file styles it, before any greying.
  CFoStyle durationCaptionStyle_;
  bool durationCaptionStyled_ = false;
  // The same of "Options...".
  CFoStyle optionsCaptionStyle_;
  bool optionsCaptionStyled_ = false;
  std::string approvedReplace_;
  // The document the proposed name and folder are for (its path, or its title while unsaved).
  std::string nameDocument_;
  DeferFunction defer_;
  bool subscribed_ = false;
};
