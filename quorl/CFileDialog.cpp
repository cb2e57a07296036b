#include "quorl/CFileDialog.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <sstream>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include "quorl/CConsole.h"
#include "quorl/CDeviceContext.h"
#include "quorl/CFoStyle.h"
#include "quorl/CMessageBox.h"
#include "quorl/DialogColors.h"
#include "quorl/PathText.h"
#include "quorl/QuorlTypes.h"

namespace fs = std::filesystem;

namespace {
constexpr uint32_t kList = 0xFFFFFFFFu, kSelected = 0xFF3D6FA8u;
constexpr uint32_t kScrollTrack = 0xFFE1E5EAu, kScrollThumb = 0xFF9AA1A8u;
// What the field takes (a whole path), and what one name in it may have: the system's limits.
constexpr size_t kMaxTyped = PATH_MAX - 1;
constexpr size_t kMaxName = NAME_MAX;

QRect DialogRect(CConsole* c) {
  const int32_t x = std::max(0, (c->Width() - CFileDialog::kWidth) / 2),
                y = std::max(0, (c->Height() - CFileDialog::kHeight) / 2);
  return {x, y, x + CFileDialog::kWidth, y + CFileDialog::kHeight};
}

// Whether this process may use the path so, by the rights it opens files with (its effective
// ones, not those it was started with).
bool MayUse(const fs::path& p, int mode) { return faccessat(AT_FDCWD, p.c_str(), mode, AT_EACCESS) == 0; }

std::string Quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

// What keeps a path from being looked at, said as such rather than as a missing file; empty when
// the path is simply not there (or nothing went wrong).
std::string Unreachable(const fs::path& shown, const std::error_code& ec) {
  if (!ec || ec == std::errc::no_such_file_or_directory) return {};
  if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted)
    return Quoted(shown) + " cannot be read: no permission.";
  if (ec == std::errc::too_many_symbolic_link_levels)
    return Quoted(shown) + " cannot be opened: its links lead round in a circle.";
  return Quoted(shown) + " cannot be opened: " + ec.message() + ".";
}

// A name of the path longer than a file system takes would be cut or refused by the system in
// words of its own: said here, with how long it is (with the ending a save added, when it did).
// Empty when every name fits.
std::string TooLongName(const fs::path& p, const std::string& addedEnding = {}) {
  for (const fs::path& part : p)
    if (part.native().size() > kMaxName)
      return "The name is too long: a file name may have at most " + std::to_string(kMaxName) +
             " bytes, and this one has " + std::to_string(part.native().size()) +
             (addedEnding.empty() ? "" : " with its ending \"" + addedEnding + "\"") + ".";
  return {};
}

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}
}  // namespace

CFileDialog::CFileDialog(Mode mode, const std::string& folder, const std::string& filter,
                         const std::string& defaultExtension, const std::string& initialName,
                         CConsole* console)
    : CCanvas(mode == kOpen ? "open file" : "save file", DialogRect(console), console),
      mode_(mode),
      // Some callers give the ending without its dot ("lst"): the name gets it after one.
      extension_(defaultExtension.empty() || defaultExtension[0] == '.' ? defaultExtension
                                                                        : "." + defaultExtension),
      name_(initialName.substr(0, kMaxTyped)),
      nameProposed_(!name_.empty()) {
  std::stringstream list(filter);
  std::string one;
  while (std::getline(list, one, ';'))
    if (!one.empty()) filters_.push_back(one);
  SetBkColor(kDialogFace);
  if (folder.empty() || !Enter(folder)) {
    if (!Enter(HomeFolder())) Enter("/");
  }
}

std::string CFileDialog::HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
  return "/";
}

std::string CFileDialog::ResolveTyped(const std::string& folder, const std::string& typed) {
  fs::path p;
  if (typed == "~")
    p = HomeFolder();
  else if (typed.rfind("~/", 0) == 0)
    p = fs::path(HomeFolder()) / typed.substr(2);
  else
    p = fs::path(folder) / typed;  // an absolute `typed` replaces the folder
  // A trailing slash (a folder asked for) leaves an empty last part behind; it goes.
  std::string out = p.lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

uint16_t CFileDialog::FilterIndexOf(const std::string& filter, const std::string& path) {
  auto lower = [](std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  const std::string name = lower(path);
  std::stringstream list(filter);
  std::string one;
  uint16_t index = 0;
  while (std::getline(list, one, ';')) {
    if (one.empty()) continue;
    if (EndsWith(name, lower(one))) return index;
    if (index == UINT16_MAX) break;
    ++index;
  }
  return 0;
}

bool CFileDialog::Matches(const std::string& name) const {
  if (filters_.empty()) return true;
  return std::any_of(filters_.begin(), filters_.end(),
                     [&](const std::string& f) { return EndsWith(name, f); });
}

void CFileDialog::Say(std::string message) {
  message_ = std::move(message);
  Invalidate();
}

bool CFileDialog::Enter(const std::string& folder) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::path(folder), ec);
  if (ec || !fs::is_directory(p, ec)) return false;
  auto it = fs::directory_iterator(p, ec);
  if (ec) return false;
  folder_ = p.string();
  entries_.clear();
  std::vector<std::string> folders, files;
  if (p.has_parent_path() && p != p.root_path()) folders.push_back("../");
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string n = it->path().filename().string();
    if (n.empty() || n[0] == '.') continue;
    std::error_code kind;
    if (it->is_directory(kind))
      folders.push_back(n + "/");
    else if (Matches(n))
      files.push_back(n);
  }
  std::sort(folders.begin(), folders.end());
  std::sort(files.begin(), files.end());
  entries_ = folders;
  entries_.insert(entries_.end(), files.begin(), files.end());
  selected_ = -1;
  top_ = 0;
  Invalidate();
  return true;
}

QRect CFileDialog::RowRect(int32_t row) const {
  return {11, 51 + row * kRowHeight, CFileDialog::kWidth - 11, 51 + (row + 1) * kRowHeight};
}

void CFileDialog::Draw(const QRect& area) {
  CCanvas::Draw(area);
  CImage& im = Destination();
  CDeviceContext dc(&im);
  dc.FrameRect(Local(), CDeviceContext::Brush::Solid(kDialogEdge));
  CFoStyle s;
  s.size = kTextSize;
  s.color = kWindowText;
  s.bold = true;
  s.Draw(im, mode_ == kOpen ? "Open" : "Save", {12, 6, CFileDialog::kWidth - 12, 26}, area);
  s.bold = false;
  s.Draw(im, PathForDisplay(folder_), {12, 28, CFileDialog::kWidth - 12, 46}, area);
  const QRect list{10, 50, CFileDialog::kWidth - 10, 52 + kRows * kRowHeight};
  dc.FillRect(list, CDeviceContext::Brush::Solid(kList));
  dc.FrameRect(list, CDeviceContext::Brush::Solid(kDialogEdge));
  // A list that holds more than it shows says so with a scroll bar: where its thumb stands, and
  // how much of the list shows.
  const QRect bar = ScrollBarRect();
  const int32_t right = Scrolls() ? bar.left : list.right - 1;
  for (int32_t row = 0; row < kRows && top_ + row < int32_t(entries_.size()); ++row) {
    QRect r = RowRect(row);
    r.right = std::min(r.right, right);
    CFoStyle rs = s;
    if (top_ + row == selected_) {
      dc.FillRect(r, CDeviceContext::Brush::Solid(kSelected));
      rs.color = 0xFFFFFFFFu;
    }
    rs.Draw(im, PathForDisplay(entries_[size_t(top_ + row)]), {r.left + 6, r.top, r.right - 4, r.bottom},
            area);
  }
  if (Scrolls()) {
    const int32_t n = int32_t(entries_.size()), h = bar.Height();
    const int32_t length = std::max(12, h * kRows / n);
    const int32_t top = bar.top + (h - length) * top_ / std::max(1, n - kRows);
    dc.FillRect(bar, CDeviceContext::Brush::Solid(kScrollTrack));
    dc.FillRect({bar.left + 1, top, bar.right - 1, top + length}, CDeviceContext::Brush::Solid(kScrollThumb));
  }
  const QRect field = NameRect();
  dc.FillRect(field, CDeviceContext::Brush::Solid(kList));
  dc.FrameRect(field, CDeviceContext::Brush::Solid(kDialogEdge));
  const QRect text{field.left + kNameInset, field.top, field.right - 4, field.bottom};
  const std::string name = PathForDisplay(name_);
  if (nameProposed_) {
    const int32_t width = std::min(s.Bounds(name).Width(), text.Width());
    dc.FillRect({text.left - 2, field.top + 3, text.left + width + 2, field.bottom - 3},
                CDeviceContext::Brush::Solid(kSelected));
    CFoStyle selected = s;
    selected.color = 0xFFFFFFFFu;
    selected.Draw(im, name, text, area);
  } else {
    s.Draw(im, name, text, area);
  }
  const std::vector<std::string> lines = MessageLines(PathForDisplay(message_));
  const QRect m = MessageRect();
  for (size_t i = 0; i < lines.size(); ++i) {
    const int32_t top = m.top + int32_t(i) * kMessageLineHeight;
    MessageStyle().Draw(im, lines[i], {m.left, top, m.right, top + kMessageLineHeight}, area);
  }
  for (const QRect& b : {OkRect(), CancelRect()}) {
    dc.FillRect(b, CDeviceContext::Brush::Solid(0xFFE1E5EAu));
    dc.FrameRect(b, CDeviceContext::Brush::Solid(kDialogEdge));
  }
  s.align = CFoStyle::kCentre;
  s.Draw(im, mode_ == kOpen ? "Open" : "Save", OkRect(), area);
  s.Draw(im, "Cancel", CancelRect(), area);
}

CFoStyle CFileDialog::MessageStyle() {
  CFoStyle s;
  s.size = kMessageSize;
  s.color = kMessageColour;
  return s;
}

std::vector<std::string> CFileDialog::MessageLines(const std::string& message) {
  if (message.empty()) return {};
  std::vector<std::string> lines =
      CMessageBox::BreakIntoLines(message, MessageStyle(), MessageRect().Width());
  if (lines.size() > size_t(kMessageLines)) lines.resize(size_t(kMessageLines));
  return lines;
}

int32_t CFileDialog::Accept() {
  // A name of blanks alone names nothing a user could find again in a list.
  if (name_.find_first_not_of(' ') == std::string::npos) {
    Say(mode_ == kOpen ? "Choose a file, or type its name." : "Type a name for the file.");
    return 0;
  }
  const bool folderAsked = name_.back() == '/';
  fs::path full = ResolveTyped(folder_, name_);
  if (const std::string why = TooLongName(full); !why.empty()) {
    Say(why);
    return 0;
  }
  std::error_code ec;
  const bool isFolder = fs::is_directory(full, ec);
  // A path that goes on through a file ("valley.tn3/x") names the file it ran into.
  if (ec == std::errc::not_a_directory) {
    fs::path file = full.parent_path();
    std::error_code up;
    while (file.has_relative_path() && !fs::exists(file, up)) file = file.parent_path();
    Say(Quoted(file.filename()) + " is a file, not a folder.");
    return 0;
  }
  if (const std::string why = Unreachable(full.filename().empty() ? full : full.filename(), ec);
      !why.empty()) {
    Say(why);
    return 0;
  }
  if (isFolder) {
    if (!Enter(full.string())) {
      Say("The folder " + Quoted(full) + " cannot be read.");
      return 0;
    }
    name_.clear();
    nameProposed_ = false;
    Say({});
    return 0;
  }
  const fs::path parent = full.parent_path();
  const bool parentIsFolder = fs::is_directory(parent, ec);
  if (const std::string why = Unreachable(parent, ec); !why.empty()) {
    Say(why);
    return 0;
  }
  if (folderAsked || !parentIsFolder) {
    Say("There is no folder " + Quoted(folderAsked ? full : parent) + ".");
    return 0;
  }
  const std::string leaf = full.filename().string();
  if (mode_ == kOpen) {
    if (!fs::exists(full, ec)) {
      Say("There is no file " + Quoted(leaf) + " in " + Quoted(parent) + ".");
      return 0;
    }
    if (!fs::is_regular_file(full, ec)) {
      Say(Quoted(leaf) + " is not a file that can be opened.");
      return 0;
    }
    if (!MayUse(full, R_OK)) {
      Say(Quoted(leaf) + " cannot be read: no permission.");
      return 0;
    }
  } else {
    const bool ended = !extension_.empty() && full.extension().empty();
    if (ended) full += extension_;
    // The ending may make the name one too long.
    if (const std::string why = TooLongName(full.filename(), ended ? extension_ : std::string());
        !why.empty()) {
      Say(why);
      return 0;
    }
    if (pathLimit_ > 0 && full.native().size() > pathLimit_) {
      Say("The path is too long: the whole path may have at most " + std::to_string(pathLimit_) +
          " bytes, and this one has " + std::to_string(full.native().size()) + ".");
      return 0;
    }
    if (!MayUse(parent, W_OK | X_OK)) {
      Say("The folder " + Quoted(parent) + " cannot be written to: no permission.");
      return 0;
    }
    if (fs::is_directory(full, ec)) {
      Say(Quoted(full.filename()) + " is a folder.");
      return 0;
    }
    // A pipe or device there would take the file's bytes or wait for a reader for good.
    if (fs::exists(full, ec) && !fs::is_regular_file(full, ec)) {
      Say(Quoted(full.filename()) + " is not a plain file (a pipe, device or socket); choose another name.");
      return 0;
    }
    if (fs::exists(full, ec) && replacing_ != full.string()) {
      replacing_ = full.string();
      Say(Quoted(full.filename()) + " exists. Save again to replace it.");
      return 0;
    }
  }
  result_ = full.string();
  return 1;
}

int32_t CFileDialog::Press(QPoint p, int32_t clicks) {
  if (QContains(CancelRect(), p)) return -1;
  // A double click is one press: its second half must not answer what its first asked (the
  // replace of an existing file) before the question could be read.
  if (QContains(OkRect(), p)) return clicks >= 2 ? 0 : Accept();
  for (int32_t row = 0; row < kRows; ++row) {
    const int32_t index = top_ + row;
    if (!QContains(RowRect(row), p) || index >= int32_t(entries_.size())) continue;
    selected_ = index;
    name_ = entries_[size_t(index)];
    nameProposed_ = false;
    replacing_.clear();
    Say({});
    return clicks >= 2 ? Accept() : 0;
  }
  return 0;
}

void CFileDialog::ScrollBy(int32_t rows) {
  const int32_t top = std::clamp(top_ + rows, 0, std::max(0, int32_t(entries_.size()) - kRows));
  if (top == top_) return;
  top_ = top;
  Invalidate();
}

int32_t CFileDialog::Key(const CEvent& ev) {
  if (ev.key == kVkEscape) return -1;
  if (ev.key == kVkReturn) return Accept();
  // Ctrl+A selects the whole name, as in any text field: what is typed next replaces it.
  if ((ev.modifiers & (kModControl | kModCommand)) && ev.key == 'A') {
    nameProposed_ = !name_.empty();
    Invalidate();
    return 0;
  }
  const std::string before = name_;
  if (ev.key == kVkUp || ev.key == kVkDown) {
    const int32_t n = int32_t(entries_.size());
    if (n == 0) return 0;
    selected_ = std::clamp(selected_ + (ev.key == kVkDown ? 1 : -1), 0, n - 1);
    top_ = std::clamp(top_, selected_ - kRows + 1, selected_);
    name_ = entries_[size_t(selected_)];
  } else if (ev.key == kVkBack) {
    if (nameProposed_) name_.clear();
    name_.resize(LastCharacterStart(name_));
  } else if (ev.character >= 32 && ev.character < 256 && ev.character != 127) {
    // The path takes the typed character in UTF-8, as the file system names files.
    std::string typed = nameProposed_ ? std::string() : name_;
    if (AppendWindowsCharacter(typed, ev.character)) {
      if (typed.size() <= kMaxTyped)
        name_ = typed;
      else
        Say("The path is too long: at most " + std::to_string(kMaxTyped) + " bytes can be typed.");
    }
  }
  if (ev.key == kVkUp || ev.key == kVkDown || ev.key == kVkBack || name_ != before) nameProposed_ = false;
  // Another name is another choice: a replace asked about is asked again, the message goes.
  if (name_ != before) {
    replacing_.clear();
    message_.clear();
  }
  Invalidate();
  return 0;
}

int32_t CFileDialog::Run(std::string& path) {
  CConsole& c = *Console();
  std::string scripted;
  if (c.Backend().TakeScriptedPath(scripted)) {
    if (scripted.empty()) return kResultCancelled;
    path = scripted;
    return kResultOK;
  }
  Show();
  ToFront();
  c.FlushQueue();
  for (;;) {
    c.Poll();
    CEvent ev;
    int32_t outcome = 0;
    while (outcome == 0 && c.TakeEvent(CEvent::kAllMask, ev)) {
      if (ev.kind == CEvent::kQuit) {
        outcome = -1;
      } else if (ev.kind == CEvent::kTerminate) {
        c.Post(ev);  // the dialog is cancelled, and the program still ends
        outcome = -1;
      } else if (ev.kind == CEvent::kKeyDown) {
        outcome = Key(ev);
      } else if (ev.kind == CEvent::kWheel && QContains(Location(), ev.where)) {
        ScrollBy(-ev.wheel * kWheelRows);
      } else if (ev.kind == CEvent::kButtonDown && QContains(Location(), ev.where)) {
        outcome = Press(QuorlDesktopToLocal(ev.where), ev.clicks);
      }
    }
    if (outcome == 1) {
      path = result_;
      return kResultOK;
    }
    if (outcome == -1) return kResultCancelled;
    if (c.Backend().InputExhausted() && c.QueuedEvents() == 0) return kResultCancelled;
    c.Update();
    c.Backend().Idle(10);
  }
}
