/*
 * Answers a plug-in's requests by passing them to the application, the canvas, the selection or
 * the document. The dialogs run between raising and lowering the canvas's modal level, and a
 * chosen path reaches the caller only when the dialog ended with 0. Texts handed out as plain
 * pointers live in a member of this object. Refused plug-ins are gathered by error, so that one
 * message can name them all.
 */
#include "docwindow/CDocPluginServices.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <utility>

#include "app/ApplResources.h"
#include "app/CharacterSets.h"
#include "app/PaintPump.h"
#include "app/CMainAppl.h"
#include "app/CPaletteCanvas.h"
#include "app/CUICommandFunction.h"
#include "app/widgets/CIOProgress.h"
#include "docwindow/CFamilyTable.h"
#include "editing/CSelection.h"
#include "files/plugins/PluginFailure.h"
#include "files/plugins/PluginFolder.h"
#include "quorl/CConsole.h"
#include "quorl/CFailedFile.h"
#include "quorl/CFileSp.h"
#include "quorl/CMessageBox.h"
#include "quorl/CWinAppl.h"
#include "quorl/QuorlResults.h"

std::vector<std::string> CDocPluginServices::SearchFolders() const {
  return folders_.empty() ? DefaultPluginFolders() : folders_;
}

// Labels and patterns take turns, and the flag tells which one is being read. The label "Scenes"
// with "*.abc;*.def", followed by the label "Other" with "*.abc", gives ".abc;.def": labels are
// dropped and the repeated ending is not added again.
std::string CDocPluginServices::DialogFilter(const std::string& filter) {
  std::string out;
  size_t at = 0;
  bool pattern = false;
  while (at < filter.size()) {
    const size_t end = filter.find('\0', at);
    // A last text without its closing NUL is still taken, up to the end of the filter.
    const std::string text = filter.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (text.empty()) break;
    if (pattern) {
      // "*.abc;*.def" -> ".abc;.def"; a pattern of every file ("*.*", "*") lets every file through.
      size_t from = 0;
      // The end position is let in too, so a pattern text that closes with ';' yields an empty
      // piece, which counts as every file.
      while (from <= text.size()) {
        const size_t semi = text.find(';', from);
        std::string one = text.substr(from, semi == std::string::npos ? std::string::npos : semi - from);
        // Only the leading star goes: "*.abc" becomes ".abc", "*.*" becomes ".*" and "*" becomes
        // empty.
        if (one.rfind("*", 0) == 0) one.erase(0, 1);
        if (one == ".*" || one.empty()) return {};
        if (out.find(one) == std::string::npos) out += (out.empty() ? "" : ";") + one;
        if (semi == std::string::npos) break;
        from = semi + 1;
      }
    }
    pattern = !pattern;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

// On a cancel or an error both the caller's path and the remembered one stay as they were. Without
// a windowed application there is no dialog, which counts as a cancel.
int32_t CDocPluginServices::GetFile(const std::string& filter, std::string& path) {
  auto* appl = dynamic_cast<CWinAppl*>(CAppl::Appl());
  if (!appl) return kResultCancelled;
  CFileSp chosen;
  // Each raise needs its lower, so no return may come between the two.
  canvas_.Function().RaiseModalLevel();
  const int32_t result = appl->GetFile(chosen, DialogFilter(filter));
  canvas_.Function().LowerModalLevel();
  if (result == 0) path = chosen_ = chosen.PathString();
  return result;
}

// The path works both ways: the caller's value goes into the dialog call and the chosen one
// replaces it. Path and type index change only on success. The choice is not remembered for
// ChosenPath, which speaks of open dialogs.
int32_t CDocPluginServices::PutFile(const std::string& filter, std::string& path, int32_t& typeIndex,
                                    bool& exists) {
  auto* appl = dynamic_cast<CWinAppl*>(CAppl::Appl());
  if (!appl) return kResultCancelled;
  CFileSp chosen;
  canvas_.Function().RaiseModalLevel();
  // The chosen path goes whole into a writer's path field: the dialog refuses a longer one.
  const int32_t result = appl->PutFile(chosen, exists, DialogFilter(filter), {}, path, TN_PATH_BYTES - 1);
  canvas_.Function().LowerModalLevel();
  if (result != 0) return result;
  path = chosen.PathString();
  typeIndex = chosen.FilterIndex();
  return 0;
}

namespace {

// The "plugin text" entries of the replace question.
enum : int32_t { kReplaceCaption = 14, kReplaceMessage = 15, kReplaceButton = 16, kCancelButton = 17 };

// An entry that is there but empty also gives the fallback, so a button or caption is not left
// blank.
std::string PluginTextOr(int32_t entry, const char* fallback) {
  std::string text;
  return ApplicationText("plugin text", entry, text) && !text.empty() ? text : fallback;
}

}  // namespace

// Without a console nobody can be asked, and the answer is no.
bool CDocPluginServices::ConfirmReplace(const std::string& path) {
  CConsole* console = canvas_.Console();
  if (!console) return false;
  // The name goes in as it is: it is no format.
  std::string caption = PluginTextOr(kReplaceCaption, "Replace %s?");
  std::string name = "\"";
  name += std::filesystem::path(path).filename().string();
  name += '"';
  // Only the first "%s" is replaced, and a caption without one stays as it is. For a file a.mov in
  // any folder the fallback caption reads: Replace "a.mov"?
  if (const size_t at = caption.find("%s"); at != std::string::npos) caption.replace(at, 2, name);
  CMessageBox box(PluginTextOr(kReplaceMessage, "A file of this name is already in the folder."), console,
                  caption);
  canvas_.Function().RaiseModalLevel();
  const bool replace =
      box.Ask(PluginTextOr(kReplaceButton, "Replace"), PluginTextOr(kCancelButton, "Cancel"));
  canvas_.Function().LowerModalLevel();
  return replace;
}

void CDocPluginServices::PumpPaint() { PumpPaintMessages(); }

// The pointer leads into text_ and holds only until the next call that finds its entry; a caller
// that needs the text longer has to copy it. A missing entry gives null and leaves the earlier
// text in place.
const char* CDocPluginServices::PluginText(int32_t entry) {
  std::string text;
  if (!ApplicationText("plugin text", entry, text)) return nullptr;
  text_ = text;
  return text_.c_str();
}

void CDocPluginServices::BeginIOProgress(const std::string& description) {
  if (CIOProgress* progress = host_.IOProgress()) progress->Begin(description);
}

void CDocPluginServices::EndIOProgress() {
  if (CIOProgress* progress = host_.IOProgress()) progress->End();
}

TnProgressFn CDocPluginServices::ProgressFunction() { return &CMainAppl::PluginProgressSlot; }

void CDocPluginServices::DeselectAll() { selection_.Clear(); }

int32_t CDocPluginServices::AddToSelection(C3dObject* object) { return selection_.Add(object, false); }

int32_t CDocPluginServices::GroupSelection(C3dObject*& group) { return host_.GroupSelection(&group); }

// The document's result is dropped, because this service returns nothing.
void CDocPluginServices::AddedKey() { host_.AddedKey(); }

const C3dBaseMaterial* CDocPluginServices::DefaultMaterial() { return host_.CurrentMaterial(); }

uint32_t CDocPluginServices::FamilyColor(int32_t family) { return CFamilyTable::Shared().Color(family); }

void CDocPluginServices::RefusePlugins(const std::vector<PluginRefusal>& refused) {
  auto* appl = dynamic_cast<CMainAppl*>(CAppl::Appl());
  // Each reason with the files left out for it.
  std::vector<std::pair<int32_t, std::vector<std::string>>> reasons;
  for (const PluginRefusal& r : refused) {
    std::fprintf(stderr, "tarnvale: the plug-in %s is not loaded: %s\n", r.path.c_str(), r.reason.c_str());
    // Without the main application nothing is gathered, so the return on an empty list below also
    // guarantees that appl is not null when the message is told.
    if (!appl || !appl->FirstPluginRefusal(r.path)) continue;
    const int32_t error = PluginRefusalError(r.reason);
    auto it =
        std::find_if(reasons.begin(), reasons.end(), [error](const auto& e) { return e.first == error; });
    if (it == reasons.end()) it = reasons.insert(reasons.end(), {error, {}});
    it->second.push_back(r.path);
  }
  if (reasons.empty()) return;
  // One message names them all, in the order of their names: each reason after the files it
  // holds for, "a", "b" and "c".
  for (auto& reason : reasons) std::sort(reason.second.begin(), reason.second.end());
  std::sort(reasons.begin(), reasons.end(),
            [](const auto& a, const auto& b) { return a.second[0] < b.second[0]; });
  std::vector<CFailedFile> told;
  for (const auto& [error, paths] : reasons) {
    // A single file goes in bare with the wording for one plug-in; several become one quoted list
    // with the wording for many.
    if (paths.size() == 1) {
      told.push_back(CFailedFile{error, paths[0], EFileUse::kLoadPlugin, {}});
      continue;
    }
    std::string names;
    for (size_t i = 0; i < paths.size(); ++i) {
      if (i > 0) names += i + 1 == paths.size() ? " and " : ", ";
      names += "\"" + paths[i] + "\"";
    }
    told.push_back(CFailedFile{error, names, EFileUse::kLoadPlugins, {}});
  }
  // The first reason becomes the failure itself and the others travel alongside it. Two files
  // refused for one error and a third for another give one failure with one alongside.
  CFailedFile first = std::move(told.front());
  first.alongside.assign(std::make_move_iterator(told.begin() + 1), std::make_move_iterator(told.end()));
  appl->Tell(NoteFailedFile(std::move(first)));
}

std::string CDocPluginServices::PluginCheckProgram() {
  const auto* appl = dynamic_cast<const CMainAppl*>(CAppl::Appl());
  return appl ? appl->ProgramPath() : std::string();
}
