/*
 * Lets the user pick a movie format, a destination and a time range, then queues a message that
 * asks for the movie to be rendered. The writer plug-ins are loaded afresh whenever the format
 * menu is built or the format refreshed, so the choice is remembered by name and its index looked
 * up again. One zeroed output block, request_, carries the file name, path and writer options
 * between the plug-in calls and the final request. The range lives in start_ and end_ as hours,
 * minutes, seconds and frames, counted at the rate in fps_. Confirming either queues the message
 * or hands over to a replace prompt, whose answer comes back to this object while its dialog is
 * hidden.
 */
#include "editors/CMakeMovieDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "app/ButtonBehaviours.h"
#include "app/CUIController.h"
#include "app/CharacterSets.h"
#include "app/DialogSetup.h"
#include "app/ElementBinding.h"
#include "app/ElementForwarders.h"
#include "app/widgets/CEditField.h"
#include "docwindow/CDocumentView.h"
#include "docwindow/CDocWindowPeers.h"
#include "editors/CReplaceMovieDialog.h"
#include "editors/MovieDestination.h"
#include "files/plugins/CPluginHost.h"
#include "files/plugins/PluginFailure.h"
#include "files/plugins/PluginFolder.h"
#include "quorl/CAppl.h"
#include "quorl/CFileSp.h"
#include "quorl/CImElement.h"
#include "quorl/CIxText.h"
#include "quorl/PathText.h"
#include "quorl/CTxElement.h"
#include "quorl/CWinAppl.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlResults.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CTimeContext.h"

namespace {
// The order matters: an index below 4 belongs to the start time and the rest to the end time,
// while index % 4 picks hour, minute, second or frame.
constexpr const char* kMovieTimeNames[] = {"text start hour",  "text start minute", "text start second",
                                           "text start frame", "text end hour",     "text end minute",
                                           "text end second",  "text end frame"};
constexpr int32_t kMovieTimeFields = 8;
constexpr const char* kDurationButton = "button duration";
constexpr const char* kWorkingButton = "button working";
constexpr const char* kDurationBox = "button duration box";
constexpr const char* kDurationCaption = "duration caption";
constexpr const char* kStatusLine = "movie status";
// The status line's texts (list "movie status texts"): while the animation has no length, and
// while the chosen format has no options.
constexpr int32_t kNoLengthText = 0;
constexpr int32_t kNoOptionsText = 1;
// Without a format: why no movie can be made (status line), and under the format that no writer
// is installed, or the writers left out ("The movie writer %s is left out:", for several "The movie
// writers %s are left out:") with their reasons on the line below.
constexpr int32_t kNoFormatText = 2;
constexpr int32_t kNoWriterText = 3;
constexpr int32_t kWriterLeftOutText = 4;
constexpr int32_t kWritersLeftOutText = 5;
// The format line's word for no format ("movie format texts").
constexpr int32_t kNoFormatName = 1;
constexpr const char* kMakeButton = "ok";
constexpr const char* kFormatInfo = "compression info";
constexpr const char* kWriterDetail = "writer detail";
constexpr const char* kOptionsButton = "set compression";
constexpr const char* kOptionsCaption = "set compression text";
// The resource style of a choice that cannot be made now, and how faint its button is drawn.
constexpr int32_t kGreyedStyle = 8;
constexpr double kGreyedOpacity = 0.35;
// The format chosen first is the last whose name begins with this.
constexpr const char* kPreferredFormatPrefix = "AVI";
constexpr int32_t kLargestHour = 99;
constexpr int32_t kLargestMinuteOrSecond = 59;
// The folder text is shortened by this many characters a step until it fits its element.
constexpr size_t kElisionStep = 8;

// The length is bounded by the field size because a block field that is completely filled has no
// closing zero.
std::string BlockText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

void SetBlockText(char* field, size_t size, const std::string& text) {
  // The whole field is cleared and at most size - 1 characters are copied, so a closing zero
  // always remains. A field of 8 bytes given "lighthouse" holds "lightho".
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

std::string TwoDigits(int32_t value) {
  char text[24];
  // Values below 10 get a leading zero: 7 becomes "07" and 12 stays "12".
  std::snprintf(text, sizeof text, value < 10 ? "0%ld" : "%ld", long(value));
  return text;
}
}  // namespace

CMakeMovieDialog::CMakeMovieDialog(CUICommandFunction& function, CResourceEnv* env, CUIController& controller)
    : CPaletteCanvas(function, env, kCanvasName),
      controller_(controller),
      request_(std::make_unique<PlugOutputBlock>()),
      fields_(CTextFieldSet::kArrowSteps | CTextFieldSet::kNotify) {
  // A cleared block reads as an empty file name and path, which Open takes as the sign that a
  // default name must still be proposed.
  std::memset(request_.get(), 0, sizeof(PlugOutputBlock));
  // The function is captured by reference and so must outlive this dialog.
  defer_ = [&function](const CElementMessage& message) { return function.Defer(message); };
}

CMakeMovieDialog::~CMakeMovieDialog() {
  // The heartbeat holds a raw pointer to this object, so it has to be removed before the object
  // goes away.
  if (subscribed_)
    if (CAppl* appl = CAppl::Appl()) appl->RemoveFromHCF(this, &CMakeMovieDialog::Heartbeat);
  fields_.DeleteAll();
}

CDocumentView* CMakeMovieDialog::Window() const { return CDocumentView::Of(controller_); }
CElement* CMakeMovieDialog::Named(const char* name) const { return FindSubElement(Root(), name); }

std::vector<std::string> CMakeMovieDialog::PluginFolders() const {
  // The document window's own folder list wins when it has entries; with no window or an empty
  // list the default folders are used.
  const CDocumentView* window = Window();
  if (window && !window->PluginFolders().empty()) return window->PluginFolders();
  return DefaultPluginFolders();
}

int32_t CMakeMovieDialog::SetupFromResource(CResourceEnv* env) {
  if (int32_t err = fields_.StartDialog(*this, env, kCanvasName, kDialogHeartbeat)) return err;
  for (const char* name : {"format", kDurationButton, kWorkingButton})
    if (int32_t err = BindElement(this, name, ForwardDesktopPointAsMessage, nullptr, nullptr)) return err;
  for (const char* name : {"set compression", "set loc"})
    if (int32_t err = BindElement(this, name, FlashButtonDown, nullptr, nullptr)) return err;
  for (const char* name : kMovieTimeNames)
    if (int32_t err = fields_.CreateNumeric(this, name)) return err;
  // The start hour is the field that FocusRemembered returns to until another one is remembered.
  fields_.SetRemembered(fields_.Element(0));
  // The menu is created once and kept; a repeated setup only refills it in BuildFormatMenu.
  if (!formatMenu_) {
    if (int32_t err = CMenuTable::Create(env, kFormatMenuNumber, formatMenu_)) return err;
    if (!formatMenu_) return kResultOutOfMemory;
    if (int32_t err = formatMenu_->BuildPopup()) return err;
  }
  if (int32_t err = BuildFormatMenu()) return err;
  CAppl* appl = CAppl::Appl();
  if (!appl) return kResultNotValid;
  // Any earlier subscription is removed first, so that running the setup again does not leave two
  // heartbeats for one dialog.
  appl->RemoveFromHCF(this, &CMakeMovieDialog::Heartbeat);
  subscribed_ = appl->SubscribeToHCF(this, &CMakeMovieDialog::Heartbeat);
  if (!subscribed_) return kResultNotValid;
  // Gives the times and fps_ values as soon as the dialog is set up; Open chooses the range anew.
  SetRange(kRangeDuration);
  return kResultOK;
}

int32_t CMakeMovieDialog::Heartbeat(void* data, CCFEntryParms* parms) {
  auto* dialog = static_cast<CMakeMovieDialog*>(data);
  if (dialog->IgnoresHeartbeat(parms)) return 0;
  if (const CAppl* appl = CAppl::Appl())
    dialog->fields_.Hover(dialog->QuorlDesktopToLocal(appl->PointerLoc()));
  return 0;
}

int32_t CMakeMovieDialog::BuildFormatMenu() {
  if (!formatMenu_) return kResultNotValid;
  formatMenu_->RemoveAllItems();
  formatNames_.clear();
  formatOptions_.clear();
  // The host is local to this method, so names and option flags are copied into the dialog's own
  // lists, where they outlast the plug-ins.
  CPluginHost host(Window() ? Window()->PluginServices() : nullptr);
  const int32_t loaded = host.LoadPlugins(PluginFolders(), kMovieExtension);
  // The refusals are read before the early returns, because ShowMakeChoice needs them most when no
  // writer could be loaded.
  refusedWriters_ = host.Refusals();
  // No movie plug-in leaves the menu empty; the dialog still opens.
  if (loaded == TN_ERR_NO_PLUGIN) return kResultOK;
  if (loaded != 0) return loaded;
  int32_t preferred = -1;
  for (uint32_t i = 0; i < host.FormatCount(); ++i) {
    const PlugFormatRecord* format = host.Format(i);
    const std::string name = BlockText(format->name, sizeof format->name);
    CMenuItem item;
    item.SetText(WindowsToMac(name).c_str());
    item.flags = CMenuItem::kCheckable;
    // Formats count from 0 and menu items from 1, so item 3 stands for formatNames_[2].
    item.command = intptr_t(i);
    if (!formatMenu_->AddItem(item)) return kResultOutOfMemory;
    formatNames_.push_back(name);
    formatOptions_.push_back(format->hasOptions);
    // A format chosen earlier is found again by name, since its index can shift when the set of
    // installed writers changes.
    if (name == formatName_) formatIndex_ = int32_t(i);
    // Later matches overwrite earlier ones: with "AVI one", "Other" and "AVI two" the preferred
    // index ends as 2.
    if (name.compare(0, std::strlen(kPreferredFormatPrefix), kPreferredFormatPrefix) == 0)
      preferred = int32_t(i);
  }
  // The preference counts only while nothing has been chosen yet. If no name has the preferred
  // prefix, the first format is taken.
  if (formatName_.empty() && host.FormatCount() > 0) {
    formatIndex_ = preferred >= 0 ? preferred : 0;
    const PlugFormatRecord* chosen = host.Format(uint32_t(formatIndex_));
    formatName_ = BlockText(chosen->name, sizeof chosen->name);
  }
  return kResultOK;
}

// Loads the writers, finds the chosen format by name and updates the texts that depend on it. With
// noDialog false, the writer's own options dialog is run first, so the description shown
// afterwards reflects the options just set.
int32_t CMakeMovieDialog::RefreshFormat(bool noDialog) {
  if (!formatMenu_ || formatMenu_->Count() == 0) return kResultNotFound;
  CPluginHost host(Window() ? Window()->PluginServices() : nullptr);
  if (int32_t err = host.LoadPlugins(PluginFolders(), kMovieExtension)) return err;
  CDocumentView* window = Window();
  if (host.FormatCount() > 0) {
    CTimeContext* clock = window ? &window->Model().Clock() : nullptr;
    // The document's rate is noted before the plug-in runs so that it can be put back afterwards;
    // without a window it is 0.
    savedFps_ = clock ? clock->framesPerSecond : 0;
    for (uint32_t i = 0; i < host.FormatCount(); ++i) {
      const PlugFormatRecord* format = host.Format(i);
      if (BlockText(format->name, sizeof format->name) != formatName_) continue;
      formatIndex_ = int32_t(i);
      PlugOutputBlock& block = *request_;
      block.framesPerSecond = float(savedFps_);
      if (!noDialog) {
        // The raised modal level brackets the plug-in's dialog and must be lowered again straight
        // after it.
        Function().RaiseModalLevel();
        host.CallPlugin(Plug_eCompressionDialog, &block, formatIndex_);
        Function().LowerModalLevel();
      }
      std::string description;
      host.QueryCompressionInfo(block, formatIndex_, description);
      ShowFormatName();
      SetText("compression info", description);
      // The destination comes before the file name because ShowDestination may change the
      // extension in the block, and ShowFileName shows what the block then holds.
      ShowDestination();
      ShowFileName();
      // The plug-in's dialog may not change the document's frame rate.
      block.framesPerSecond = float(savedFps_);
      if (clock && clock->framesPerSecond != savedFps_) clock->SetFrameRate(savedFps_);
      break;
    }
  }
  host.FreePlugins();
  return kResultOK;
}

int32_t CMakeMovieDialog::ChooseFormat(QPoint desktop) {
  if (!formatMenu_ || formatMenu_->Count() == 0) return kResultNotFound;
  for (size_t i = 0; i < formatNames_.size(); ++i)
    if (formatNames_[i] == formatName_) formatMenu_->CheckItem(int32_t(i) + 1, true, nullptr, true);
  int32_t item = 0;
  // Closing the menu without a choice is no error and leaves the name, folder and format as they
  // were.
  if (!formatMenu_->PopUp(desktop, item) || item < 1 || item > formatMenu_->Count()) return kResultOK;
  PlugOutputBlock& block = *request_;
  // A newly picked format starts again from the proposed file name, and the emptied path makes
  // TargetPath fall back to the default folder.
  SetBlockText(block.fileName, sizeof block.fileName, DefaultFileName());
  std::memset(block.path, 0, sizeof block.path);
  // The item shows at most 31 characters of the name; the list keeps it whole.
  if (size_t(item - 1) >= formatNames_.size()) return kResultOK;
  formatName_ = formatNames_[size_t(item - 1)];
  formatIndex_ = item - 1;
  // Picking a format only refreshes the texts; the writer's options dialog opens from its own
  // button.
  const int32_t result = RefreshFormat(true);
  ShowOptionsChoice();
  return result;
}

void CMakeMovieDialog::SetText(const char* element, const std::string& text) {
  auto* e = dynamic_cast<CTxElement*>(Named(element));
  if (!e) return;
  SetElementText(e, text, false, CFoStyle::kLeft);
  e->TxChanged();
}

void CMakeMovieDialog::ShowFormatName() {
  auto* e = dynamic_cast<CTxElement*>(Named("format"));
  const CIxText* list = e ? e->TxList() : nullptr;
  const std::string prefix = list && list->Count() > 0 ? MacToWindows(list->Text(0)) : std::string();
  SetText("format", prefix + " " + formatName_);
}

// Only the folder part of block.path is used; the name comes from block.fileName, so a changed
// name or extension keeps the chosen folder.
std::string CMakeMovieDialog::TargetPath() const {
  const PlugOutputBlock& block = *request_;
  std::string folder = MovieFolderOf(BlockText(block.path, sizeof block.path));
  if (folder.empty()) {
    const CDocumentView* window = Window();
    folder = DefaultMovieFolder(window ? window->FilePath() : "");
  }
  const std::string name = BlockText(block.fileName, sizeof block.fileName);
  // The root folder already ends in a slash, so "/" and "a.avi" give "/a.avi" and not "//a.avi".
  return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string CMakeMovieDialog::DefaultFileName() const {
  const CDocumentView* window = Window();
  if (!window) return MovieFileNameFrom("");
  // A saved document lends its file name without folder and extension, so "/work/lamp.abc"
  // proposes "lamp"; an unsaved one lends its window title.
  if (!window->FilePath().empty())
    return MovieFileNameFrom(std::filesystem::path(window->FilePath()).stem().string());
  return MovieFileNameFrom(WindowsTextAsPath(window->Title()));
}

void CMakeMovieDialog::ShowFileName() {
  const PlugOutputBlock& block = *request_;
  SetText("fname", PathForDisplay(BlockText(block.fileName, sizeof block.fileName)));
}

void CMakeMovieDialog::ShowDestination() {
  PlugOutputBlock& block = *request_;
  // The block field reserved520 is read as the file extension of the chosen writer; when it is
  // empty the name stays untouched.
  const std::string extension = BlockText(block.reserved520, sizeof block.reserved520);
  if (!extension.empty())
    SetBlockText(block.fileName, sizeof block.fileName,
                 WithMovieExtension(BlockText(block.fileName, sizeof block.fileName), extension));
  // The full path is written back, so the next TargetPath call finds the same folder in it.
  SetBlockText(block.path, sizeof block.path, TargetPath());
  std::string folder = PathForDisplay(MovieFolderOf(BlockText(block.path, sizeof block.path)));
  auto* e = dynamic_cast<CTxElement*>(Named("dest loc"));
  if (e) {
    const int32_t room = e->PhLocation().right - e->PhLocation().left;
    // Each step replaces 8 characters with "...", a net loss of 5, starting a third of the way in.
    // A text of 40 characters loses those at 13 to 20 and becomes 35 long; the next step starts at
    // 11 and swallows the earlier dots. Stopping at 11 characters keeps the replaced stretch
    // inside the text: at 12 it covers 4 to 11.
    while (folder.size() > kElisionStep + 3 &&
           e->TxStyle().Bounds(folder).right - e->TxStyle().Bounds(folder).left > room)
      folder.replace(folder.size() / 3, kElisionStep, "...");
  }
  SetText("dest loc", folder);
}

int32_t CMakeMovieDialog::ChooseDestination() {
  auto* appl = dynamic_cast<CWinAppl*>(CAppl::Appl());
  if (!appl) return kResultNotValid;
  PlugOutputBlock& block = *request_;
  CFileSp chosen;
  bool exists = false;
  Function().RaiseModalLevel();
  const int32_t result =
      appl->PutFile(chosen, exists, {}, BlockText(block.reserved520, sizeof block.reserved520),
                    BlockText(block.fileName, sizeof block.fileName), sizeof block.path - 1);
  Function().LowerModalLevel();
  // A cancelled file dialog leaves the destination alone, and HandleElementMessage reports no
  // error for it.
  if (result != 0) return result;
  const std::string& path = chosen.PathString();
  // A path cut to fit the block would name another file; a longer one cannot be given to a writer.
  if (path.size() >= sizeof block.path) return kResultBadName;
  SetBlockText(block.path, sizeof block.path, path);
  // Only the stem is kept here; ShowDestination adds the writer's extension, if it has one.
  SetBlockText(block.fileName, sizeof block.fileName, std::filesystem::path(path).stem().string());
  // This must run before the approval is recorded, so that the approved path has its final
  // extension and can equal the target that Confirm compares.
  ShowDestination();
  ShowFileName();
  // The user agreed to replace that file; it is replaced only when the movie is written.
  approvedReplace_ = exists ? TargetPath() : std::string();
  return kResultOK;
}

// An opacity of 1 lights a button and 0 hides its lit state; both are 0 once the user types a
// time, since the range then follows neither button.
void CMakeMovieDialog::LightRangeButtons(double duration, double working) {
  if (auto* e = dynamic_cast<CImElement*>(Named(kDurationButton))) e->SetImOpacity(duration);
  if (auto* e = dynamic_cast<CImElement*>(Named(kWorkingButton))) e->SetImOpacity(working);
}

// The movie runs on the playback clock: its length is the clock duration, which a new length in
// Animation Setup (scaled or cropped) sets while the keys' own length (the document duration) stays.
bool CMakeMovieDialog::WholeAnimationAvailable() const {
  CDocumentView* window = Window();
  return window && window->Model().Clock().clockDuration > 0;
}

void CMakeMovieDialog::ShowWholeAnimationChoice() {
  const bool available = WholeAnimationAvailable();
  if (CElement* button = Named(kDurationButton)) {
    if (available)
      button->Activate();
    else
      button->Deactivate();
  }
  if (auto* box = dynamic_cast<CImElement*>(Named(kDurationBox)))
    box->SetImOpacity(available ? 1 : kGreyedOpacity);
  if (auto* caption = dynamic_cast<CTxElement*>(Named(kDurationCaption))) {
    // The style is remembered the first time, before any greying, and each later call starts from
    // that copy. Starting from the present style would leave the caption grey after the animation
    // gains a length.
    if (!durationCaptionStyled_) {
      durationCaptionStyle_ = caption->TxStyle();
      durationCaptionStyled_ = true;
    }
    CFoStyle style = durationCaptionStyle_;
    if (!available && Environment()) style.SetupFromRes(*Environment(), kGreyedStyle);
    caption->SetTxStyle(style);
  }
  // The status line depends on the animation's length as well as on the format, so it is refreshed
  // along with this choice.
  ShowOptionsChoice();
}

bool CMakeMovieDialog::FormatHasOptions() const {
  // The bounds are checked because the index can point past an empty list when no writer was
  // loaded.
  return formatIndex_ >= 0 && size_t(formatIndex_) < formatOptions_.size() &&
         formatOptions_[size_t(formatIndex_)];
}

void CMakeMovieDialog::ShowMakeChoice() {
  const bool formats = HasFormats();
  if (auto* make = dynamic_cast<CImElement*>(Named(kMakeButton)))
    make->SetImOpacity(formats ? 1 : kGreyedOpacity);
  // The detail line is cleared first, so that reasons from an earlier opening do not stay once a
  // writer is available.
  SetText(kWriterDetail, "");
  if (formats) return;
  auto* status = dynamic_cast<CTxElement*>(Named(kStatusLine));
  const CIxText* texts = status ? status->TxList() : nullptr;
  // A missing element, text list or entry yields an empty text instead of a read past the list.
  auto text = [texts](int32_t entry) {
    return texts && entry < texts->Count() ? MacToWindows(texts->Text(entry)) : std::string();
  };
  auto* format = dynamic_cast<CTxElement*>(Named("format"));
  const CIxText* formatTexts = format ? format->TxList() : nullptr;
  if (formatTexts && formatTexts->Count() > kNoFormatName)
    SetText("format",
            MacToWindows(formatTexts->Text(0)) + " " + MacToWindows(formatTexts->Text(kNoFormatName)));
  if (refusedWriters_.empty()) {
    SetText(kFormatInfo, text(kNoWriterText));
    return;
  }
  // The writers by their files' names, each reason once, in the words of the message that named
  // them.
  std::string names, reasons;
  auto* appl = dynamic_cast<CWinAppl*>(CAppl::Appl());
  for (size_t i = 0; i < refusedWriters_.size(); ++i) {
    const PluginRefusal& refused = refusedWriters_[i];
    // The last name is joined with "and", the ones before it with commas: three writers read "a, b
    // and c", two read "a and b".
    if (i > 0) names += i + 1 == refusedWriters_.size() ? " and " : ", ";
    names += std::filesystem::path(refused.path).filename().string();
    std::string reason =
        appl ? appl->ResultTexts().Reason(PluginRefusalError(refused.reason)) : std::string();
    // When the application has no text for the refusal, the plug-in host's own reason is shown as
    // it stands.
    if (reason.empty()) reason = refused.reason;
    // A reason already contained in the collected text is not added again, so several writers
    // refused for the same cause share one entry.
    if (reasons.find(reason) == std::string::npos) reasons += (reasons.empty() ? "" : "; ") + reason;
  }
  std::string line = text(refusedWriters_.size() == 1 ? kWriterLeftOutText : kWritersLeftOutText);
  // The names are put in by replacement, not by a print format, so a percent sign in a file name
  // stays as it is.
  if (const size_t at = line.find("%s"); at != std::string::npos) line.replace(at, 2, names);
  SetText(kFormatInfo, line);
  SetText(kWriterDetail, reasons);
}

void CMakeMovieDialog::ShowOptionsChoice() {
  // The button stays pressable: a press says why there is nothing to set.
  const bool options = FormatHasOptions();
  if (auto* box = dynamic_cast<CImElement*>(Named(kOptionsButton)))
    box->SetImOpacity(options ? 1 : kGreyedOpacity);
  if (auto* caption = dynamic_cast<CTxElement*>(Named(kOptionsCaption))) {
    // As with the duration caption, the style is kept from before the first greying so that it can
    // be brought back.
    if (!optionsCaptionStyled_) {
      optionsCaptionStyle_ = caption->TxStyle();
      optionsCaptionStyled_ = true;
    }
    CFoStyle style = optionsCaptionStyle_;
    if (!options && Environment()) style.SetupFromRes(*Environment(), kGreyedStyle);
    caption->SetTxStyle(style);
  }
  // The first case that holds wins: no format outranks a missing length, and that outranks a
  // format without options. With nothing to report the index is -1.
  if (auto* status = dynamic_cast<CTxElement*>(Named(kStatusLine)))
    status->SetTxIndex(!HasFormats()                ? kNoFormatText
                       : !WholeAnimationAvailable() ? kNoLengthText
                       : options                    ? -1
                                                    : kNoOptionsText);
}

// Takes the rate along with the range, so that the frame parts and the later conversions back to
// seconds count in the same frames per second.
void CMakeMovieDialog::SetRange(int32_t which) {
  CDocumentView* window = Window();
  if (!window) return;
  const CTimeContext& clock = window->Model().Clock();
  fps_ = clock.framesPerSecond;
  if (which == kRangeWorking) {
    start_ = MovieTimeFromSeconds(clock.rangeStartSeconds, fps_);
    end_ = MovieTimeFromSeconds(clock.rangeEndSeconds, fps_);
  } else {
    // The whole animation starts at zero and ends at the clock duration; the working range takes
    // both of its ends from the clock.
    start_ = {};
    end_ = MovieTimeFromSeconds(clock.clockDuration, fps_);
  }
}

MovieTime& CMakeMovieDialog::TimeOfField(int32_t index) { return index < 4 ? start_ : end_; }

void CMakeMovieDialog::ShowTimes() {
  for (int32_t i = 0; i < kMovieTimeFields && i < fields_.Count(); ++i) {
    const MovieTime& t = TimeOfField(i);
    const int32_t values[] = {t.hour, t.minute, t.second, t.frame};
    if (CEditField* field = fields_.Field(i)) {
      // The eight fields run through the four parts twice, so field 6 shows the end time's second
      // (6 % 4 = 2).
      field->SetText(TwoDigits(values[i % 4]).c_str());
      field->Redraw(false);
    }
  }
}

void CMakeMovieDialog::RewriteTime(bool start) {
  const MovieTime& t = start ? start_ : end_;
  const int32_t values[] = {t.hour, t.minute, t.second, t.frame};
  // Only the four fields of the time that changed are rewritten: 0 to 3 for the start, 4 to 7 for
  // the end.
  for (int32_t k = 0; k < 4; ++k)
    if (CEditField* field = fields_.Field((start ? 0 : 4) + k)) {
      field->SetText(TwoDigits(values[k]).c_str());
      field->Redraw(false);
    }
}

double CMakeMovieDialog::StartTime() const { return MovieTimeSeconds(start_, fps_); }
double CMakeMovieDialog::EndTime() const { return MovieTimeSeconds(end_, fps_); }

// Takes the number typed into one field, limits it to that part's own range, stores it and then
// lets ValidateRange check the whole time against the other end.
void CMakeMovieDialog::UpdateTimeField(const CElementMessage& message) {
  int32_t index = -1;
  for (int32_t i = 0; i < kMovieTimeFields; ++i)
    if (message.NameIs(kMovieTimeNames[i])) index = i;
  if (index < 0) return;
  const int32_t part = index % 4;
  const int32_t largest = part == 0   ? kLargestHour
                          : part == 3 ? WholeFramesPerSecond(fps_)
                                      : kLargestMinuteOrSecond;
  double value = fields_.LastValue();
  bool rewrite = false;
  // Written as a negated range test so that a value that is not a number fails it too and becomes
  // 0. A minute of 75 becomes 59 and one of -3 becomes 0.
  if (!(value >= 0 && value <= largest)) {
    value = value > largest ? largest : 0;
    rewrite = true;
  }
  MovieTime& t = TimeOfField(index);
  int32_t* parts[] = {&t.hour, &t.minute, &t.second, &t.frame};
  *parts[part] = int32_t(std::trunc(value));
  // These copies already contain the new part, so a difference after ValidateRange can only come
  // from its own correction.
  const MovieTime startBefore = start_, endBefore = end_;
  ValidateRange(index < 4);
  // A range pulled back was rewritten and beeped already.
  if (!(start_ == startBefore) || !(end_ == endBefore)) rewrite = false;
  if (!rewrite) return;
  if (CEditField* field = fields_.Field(index)) {
    char text[24];
    std::snprintf(text, sizeof text, "%ld", long(*parts[part]));
    field->SetText(part == 0 ? text : TwoDigits(*parts[part]).c_str());
    field->Redraw(false);
  }
  QuorlBeep_();
}

// Corrects the time being edited and leaves the other one alone. With a duration of 10 s and a
// start of 4 s, an end typed as 12 s becomes 10 s and one typed as 2 s becomes 4 s; a start typed
// past the end becomes the end.
void CMakeMovieDialog::ValidateRange(bool editingStart) {
  CDocumentView* window = Window();
  const double duration = window ? window->Model().Clock().clockDuration : 0;
  bool changed = false;
  if (editingStart) {
    const double start = StartTime();
    if (start < 0) {
      start_ = {};
      changed = true;
    } else if (start > EndTime()) {
      start_ = end_;
      changed = true;
    }
  } else {
    const double end = EndTime();
    if (end > duration) {
      end_ = MovieTimeFromSeconds(duration, fps_);
      changed = true;
    }
    // Tested after the limit to the duration and on the updated end, so the end never finishes
    // before the start, even when the limit has just moved it.
    if (EndTime() < StartTime()) {
      end_ = start_;
      changed = true;
    }
  }
  if (!changed) return;
  RewriteTime(editingStart);
  QuorlBeep_();
  // The focus goes back to the remembered field, so the user can correct the entry there.
  fields_.FocusRemembered();
}

int32_t CMakeMovieDialog::Open() {
  PlugOutputBlock& block = *request_;
  const CDocumentView* window = Window();
  // A name chosen for another document is not this one's: its own name is proposed, in its own
  // folder. For the same document the name and folder chosen before stay.
  std::string document;
  // A document never saved has no path and is told apart by its window title.
  if (window) document = window->FilePath().empty() ? window->Title() : window->FilePath();
  if (!block.fileName[0] || document != nameDocument_) {
    SetBlockText(block.fileName, sizeof block.fileName, DefaultFileName());
    std::memset(block.path, 0, sizeof block.path);
    // An agreement to replace a file belongs to the former name and must not carry over to the
    // newly proposed one.
    approvedReplace_.clear();
    nameDocument_ = document;
  }
  RefreshFormat(true);
  // With an empty menu RefreshFormat returns before it shows any destination, so the two texts are
  // filled in here.
  if (formatMenu_ && formatMenu_->Count() == 0) {
    ShowDestination();
    ShowFileName();
  }
  // The whole animation is the first choice, unless it has no length to render.
  ShowWholeAnimationChoice();
  ShowMakeChoice();
  const bool whole = WholeAnimationAvailable();
  // The lit button and the range set next must agree: an animation without a length lights the
  // working range and uses it.
  LightRangeButtons(whole ? 1 : 0, whole ? 0 : 1);
  SetRange(whole ? kRangeDuration : kRangeWorking);
  ShowTimes();
  // Opened again while up, it keeps its one modal level.
  if (!Visible()) BringUpModal(false);
  fields_.FocusRemembered();
  return kResultOK;
}

// The request points at this dialog's own block instead of copying it, so the dialog must stay
// alive and the block unchanged while the request is in use.
int32_t CMakeMovieDialog::MovieRequest(CMovieRequest& out) {
  if (formatName_.empty()) return kResultNotFound;
  out.formatIndex = formatIndex_;
  out.block = request_.get();
  out.startTime = StartTime();
  out.endTime = EndTime();
  return kResultOK;
}

// The render message is deferred, not handled within this call. Shift gives it another class and
// Option sets its first data word to 1. A false result means it was not queued and the user has
// been told, so callers should leave their dialog up.
bool CMakeMovieDialog::QueueMovieMessage() {
  const CAppl* appl = CAppl::Appl();
  const bool shift = appl && appl->ShiftDown(), option = appl && appl->OptionDown();
  CElementMessage message(CElementMessage::kUsed, "render movie", shift ? kWireClass : nullptr,
                          CEditedDocument::kCanvasName, CElementMessage::kBroadcast);
  message.data[0] = option ? 1 : 0;
  if (defer_ && defer_(message)) return true;
  QuorlBeep_();
  if (CAppl* a = CAppl::Appl()) a->Tell(kResultOutOfMemory);
  return false;
}

int32_t CMakeMovieDialog::Confirm() {
  const std::string target = TargetPath();
  PlugOutputBlock& block = *request_;
  // The length is checked before SetBlockText, which would otherwise cut the path and name another
  // file.
  if (target.size() >= sizeof block.path) {
    QuorlBeep_();
    if (CAppl* appl = CAppl::Appl()) appl->Tell(kResultBadName);
    return kResultHandled;
  }
  std::error_code error;
  // An earlier agreement counts only for exactly the same path; a changed name, folder or
  // extension makes the question due again.
  const bool exists = std::filesystem::exists(target, error) && target != approvedReplace_;
  CPaletteCanvas* prompt = controller_.Canvas(kWordReplaceMovie);
  const bool ask = exists && prompt && prompt->EnsureSetUp() == kResultOK;
  // Queuing comes before EndModal, so when it fails the dialog stays open with all choices in
  // place.
  if (!ask && !QueueMovieMessage()) return kResultHandled;
  // An agreement to replace the file holds for the movie it was given for, not the next one.
  if (!ask) approvedReplace_.clear();
  SetBlockText(block.path, sizeof block.path, target);
  EndModal();
  // The prompt comes up only after this dialog has closed, because HandleElementMessage accepts
  // the prompt's answers only while this dialog is hidden.
  if (ask) prompt->BringUpModal(false);
  return kResultHandled;
}

void CMakeMovieDialog::HideReplacePrompt() {
  CPaletteCanvas* prompt = controller_.Canvas(kWordReplaceMovie);
  if (prompt && prompt->Visible()) prompt->EndModal();
}

int32_t CMakeMovieDialog::HandleReplaceAnswer(CElementMessage& message) {
  if (message.NameIs("rm replace")) {
    // A full queue keeps the prompt up: nothing was decided.
    if (!QueueMovieMessage()) return kResultHandled;
    approvedReplace_.clear();  // this movie's answer: the next movie to the file asks again
    HideReplacePrompt();
    return kResultHandled;
  }
  HideReplacePrompt();
  // Declining brings this dialog back, and for the same document Open keeps the name and folder,
  // so the user can change just the destination.
  Open();
  return kResultHandled;
}

int32_t CMakeMovieDialog::HandleElementMessage(CElementMessage& message) {
  if (message.kind != CElementMessage::kUsed)
    return Visible() ? CPaletteCanvas::HandleElementMessage(message) : 0;
  // While hidden, the dialog reacts only to the replace prompt's two answers and to the message
  // that opens it; the rest is passed on with 0.
  if (!Visible()) {
    if (message.GroupIs(CReplaceMovieDialog::kCanvasName) &&
        (message.NameIs("rm replace") || message.NameIs("rm cancel")))
      return HandleReplaceAnswer(message);
    if (message.GroupIs(kCanvasName) && message.NameIs(kCanvasName)) {
      if (int32_t err = EnsureSetUp()) return err;
      Open();
      return kResultHandled;
    }
    return 0;
  }
  if (!message.GroupIs(kCanvasName)) return 0;
  if (message.className && std::strcmp(message.className, CTextFieldSet::kTextEditClass) == 0) {
    // A typed time belongs to neither preset range, so both buttons go dark before the value is
    // taken over.
    LightRangeButtons(0, 0);
    UpdateTimeField(message);
    return kResultHandled;
  }
  int32_t result = kResultHandled;
  if (message.NameIs(kCanvasName)) {
    Open();
  } else if (message.NameIs("format")) {
    // In this chain each test for a greyed choice stands before the plain test of the same name;
    // swapped, the plain branch would catch the press and the beep would never come.
    result = ChooseFormat(message.point1);
  } else if (message.NameIs(kOptionsButton) && !FormatHasOptions()) {
    QuorlBeep_();  // greyed: the status line says why
    if (auto* status = dynamic_cast<CTxElement*>(Named(kStatusLine))) status->SetTxIndex(kNoOptionsText);
  } else if (message.NameIs(kOptionsButton)) {
    result = RefreshFormat(false);
  } else if (message.NameIs("set loc")) {
    result = ChooseDestination();
  } else if (message.NameIs(kDurationButton) && !WholeAnimationAvailable()) {
    QuorlBeep_();  // greyed: the status line says why
  } else if (message.NameIs(kDurationButton) || message.NameIs(kWorkingButton)) {
    const bool duration = message.NameIs(kDurationButton);
    LightRangeButtons(duration ? 1 : 0, duration ? 0 : 1);
    SetRange(duration ? kRangeDuration : kRangeWorking);
    ShowTimes();
  } else if (message.NameIs("cancel")) {
    EndModal();
  } else if (message.NameIs(kMakeButton) && !HasFormats()) {
    QuorlBeep_();  // greyed: the dialog says why
  } else if (message.NameIs(kMakeButton)) {
    // Confirm reports its own failures, so it returns directly and skips the error message below.
    return Confirm();
  } else {
    return CPaletteCanvas::HandleElementMessage(message);
  }
  // The user's own cancel of a dialog is no failure.
  if (result != kResultOK && result != kResultHandled && result != kResultCancelled)
    if (CAppl* appl = CAppl::Appl()) appl->Tell(result);
  // A failure has been told to the user by now, so the message counts as handled either way.
  return kResultHandled;
}
