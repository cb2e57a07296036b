/*
 * Breaks a message into lines, sizes a box to hold them and waits for an answer. BreakIntoLines
 * splits at line breaks, BreakParagraph at blanks, and BreakWord cuts a word that is still too
 * wide. Run and Ask take a scripted answer before showing anything, and otherwise enter Loop. An
 * empty no_ marks a plain box rather than a question, in Draw and in Loop alike.
 */
#include "quorl/CMessageBox.h"

#include <algorithm>

#include "quorl/CConsole.h"
#include "quorl/CDeviceContext.h"
#include "quorl/DialogColors.h"

namespace {
constexpr int32_t kLineHeight = 18;
constexpr int32_t kCaptionHeight = 22;
constexpr int32_t kButtonArea = 48;  // below the text: the gap, the button and the margin under it
constexpr int32_t kMinimumHeight = 110;

int32_t WidthOf(const CFoStyle& style, const std::string& text) { return style.Bounds(text).Width(); }

// Breaks a word wider than `width` after its slashes where it can (a path), else between
// characters: every piece fits.
std::vector<std::string> BreakWord(const std::string& word, const CFoStyle& style, int32_t width) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start < word.size()) {
    size_t end = word.size();
    // The end stays past start, so every piece has at least one character and the outer loop comes
    // to an end.
    while (end > start + 1 && WidthOf(style, word.substr(start, end - start)) > width) {
      // Searching from end - 2 passes over a slash that already ends the piece, so each try is
      // shorter: "/usr/lib/" goes to "/usr/" and then to "/".
      const size_t slash = word.rfind('/', end - 2);
      end = slash != std::string::npos && slash >= start ? slash + 1 : end - 1;
    }
    pieces.push_back(word.substr(start, end - start));
    start = end;
  }
  return pieces;
}

QRect BoxRect(CConsole* c, int32_t height) {
  // Centred, but never starting left of the console or above it: on a width of 400, (400 - 440) /
  // 2 = -20 becomes 0.
  const int32_t x = std::max(0, (c->Width() - CMessageBox::kWidth) / 2),
                y = std::max(0, (c->Height() - height) / 2);
  return {x, y, x + CMessageBox::kWidth, y + height};
}

int32_t BoxHeight(size_t lines, bool caption) {
  // One line without a caption needs 14 + 18 + 48 = 80 and gets the minimum of 110; three lines
  // need 14 + 54 + 48 = 116.
  return std::max(kMinimumHeight, CMessageBox::kTextTop + (caption ? kCaptionHeight : 0) +
                                      int32_t(lines) * kLineHeight + kButtonArea);
}

// One paragraph broken into lines at its blanks, a word wider than a line broken by BreakWord.
std::vector<std::string> BreakParagraph(const std::string& message, const CFoStyle& style, int32_t width) {
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  while (at < message.size()) {
    const size_t space = message.find(' ', at);
    const std::string word = message.substr(at, space == std::string::npos ? std::string::npos : space - at);
    at = space == std::string::npos ? message.size() : space + 1;
    // Blanks at the start or in a row give empty words; skipping them leaves one blank between
    // words.
    if (word.empty()) continue;
    const std::string joined = line.empty() ? word : line + " " + word;
    if (WidthOf(style, joined) <= width) {
      line = joined;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line.clear();
    std::vector<std::string> pieces = BreakWord(word, style, width);
    // The last piece stays open so that the next words can join it; the pieces before it become
    // lines of their own. There is always a last piece, as the word is not empty.
    line = pieces.back();
    pieces.pop_back();
    lines.insert(lines.end(), pieces.begin(), pieces.end());
  }
  // An empty paragraph still gives one empty line, so a blank line in the message keeps its height
  // in the box.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

CFoStyle CMessageBox::MessageStyle() {
  CFoStyle text;
  text.size = 13;
  text.color = kWindowText;
  return text;
}

std::vector<std::string> CMessageBox::BreakIntoLines(const std::string& message, const CFoStyle& style,
                                                     int32_t width) {
  // A line break in the message starts a new line; each paragraph between breaks wraps by words.
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = message.find('\n', start);
    const std::vector<std::string> wrapped = BreakParagraph(
        message.substr(start, end == std::string::npos ? std::string::npos : end - start), style, width);
    lines.insert(lines.end(), wrapped.begin(), wrapped.end());
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

// The canvas starts with an empty rectangle and gets its place once lines_ is known, since the
// height depends on the line count. Lines wrap at 440 - 2 * 16 = 408 pixels, the width LineRect
// gives them.
CMessageBox::CMessageBox(const std::string& message, CConsole* console, const std::string& caption)
    : CCanvas("error box", {}, console),
      message_(message),
      caption_(caption),
      lines_(BreakIntoLines(message, MessageStyle(), kWidth - 2 * kMargin)) {
  if (CConsole* c = Console()) SetLocation(BoxRect(c, BoxHeight(lines_.size(), !caption_.empty())));
  SetBkColor(kDialogFace);
  Invalidate();
}

int32_t CMessageBox::FirstLineTop() const { return kTextTop + (caption_.empty() ? 0 : kCaptionHeight); }

QRect CMessageBox::LineRect(size_t line) const {
  const int32_t top = FirstLineTop() + int32_t(line) * kLineHeight;
  return {kMargin, top, kWidth - kMargin, top + kLineHeight};
}

QRect CMessageBox::OkRect() const {
  const int32_t height = Local().Height();
  // Measured from the bottom, so the button follows a growing box. The 48 pixels of kButtonArea
  // become a gap of 12, a button of 24 and a margin of 12.
  return {kWidth - 90, height - 36, kWidth - 14, height - 12};
}

QRect CMessageBox::NoRect() const {
  const QRect ok = OkRect();
  // The same 76 by 24 pixels as the OK button, 10 to its left.
  return {ok.left - 86, ok.top, ok.left - 10, ok.bottom};
}

void CMessageBox::Draw(const QRect& area) {
  CCanvas::Draw(area);
  CDeviceContext dc(&Destination());
  dc.FrameRect(Local(), CDeviceContext::Brush::Solid(kDialogEdge));
  CFoStyle text = MessageStyle();
  if (!caption_.empty()) {
    text.bold = true;
    text.Draw(Destination(), caption_,
              {kMargin, kTextTop - 6, kWidth - kMargin, kTextTop - 6 + kCaptionHeight}, area);
    // The lines were measured without bold, so it must be off again before they are drawn.
    text.bold = false;
  }
  for (size_t i = 0; i < lines_.size(); ++i) text.Draw(Destination(), lines_[i], LineRect(i), area);
  text.align = CFoStyle::kCentre;
  text.bold = true;
  auto button = [&](const QRect& r, const std::string& label) {
    dc.FillRect(r, CDeviceContext::Brush::Solid(0xFFE1E5EAu));
    dc.FrameRect(r, CDeviceContext::Brush::Solid(kDialogEdge));
    text.Draw(Destination(), label, r, area);
  };
  button(OkRect(), yes_);
  if (!no_.empty()) button(NoRect(), no_);
}

void CMessageBox::Run() {
  int32_t answer = 0;
  // The value does not matter here: any scripted answer dismisses a plain box.
  if (Console()->Backend().TakeScriptedAnswer(answer)) return;
  Loop();
}

bool CMessageBox::Ask(const std::string& yes, const std::string& no) {
  yes_ = yes;
  no_ = no;
  Invalidate();
  int32_t answer = 0;
  if (Console()->Backend().TakeScriptedAnswer(answer)) return answer != 0;
  return Loop() != 0;
}

// The third argument only picks this overload and is not read. returnDeclines_ holds for this one
// call, so a later plain Ask takes Return as yes again.
bool CMessageBox::Ask(const std::string& yes, const std::string& no, ReturnAnswer) {
  returnDeclines_ = true;
  const bool answer = Ask(yes, no);
  returnDeclines_ = false;
  return answer;
}

int32_t CMessageBox::Loop() {
  CConsole& c = *Console();
  const bool question = !no_.empty();
  Show();
  ToFront();
  for (;;) {
    c.Poll();
    CEvent ev;
    while (c.TakeEvent(CEvent::kAllMask, ev)) {
      if (ev.kind == CEvent::kKeyDown && ev.key == kVkReturn) return question && returnDeclines_ ? 0 : 1;
      if (ev.kind == CEvent::kKeyDown && ev.key == kVkEscape) return question ? 0 : 1;
      if (ev.kind == CEvent::kQuit || ev.kind == CEvent::kTerminate) {
        c.Post(ev);  // the box closes, and the program still quits
        return question ? 0 : 1;
      }
      if (ev.kind == CEvent::kButtonUp) {
        const QPoint at = QuorlDesktopToLocal(ev.where);
        if (QContains(OkRect(), at)) return 1;
        // NoRect has a rectangle even for a plain box, where no such button is drawn, so it counts
        // only for a question.
        if (question && QContains(NoRect(), at)) return 0;
      }
    }
    // Queued events get their turn first, so the last click of a script is not lost.
    if (c.Backend().InputExhausted() && c.QueuedEvents() == 0) return question ? 0 : 1;
    c.Update();
    c.Backend().Idle(10);
  }
}
