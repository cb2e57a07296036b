/*
 * Compiles the text form of canvases, picture sets, styles, lists and menus into a
 * CCanvasResources. Each line is split into words and handed to the method for the block that is
 * open; its first word then chooses what to read. A block is gathered in members of the parser and
 * added to the resources at its "end", while a style, being one line, is added at once. Pictures
 * and elements look up styles and picture sets as they are read, so definitions must come before
 * their use. The first error stops the run and is reported with its line.
 */
#include "CanvasSource.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>

#include "GradientFill.h"
#include "TextEncoding.h"
#include "quorl/CDeviceContext.h"

namespace {

// Enough for any colour map; a longer list is more likely a mistake than a ramp.
constexpr size_t kMaxGradientStops = 32;

struct Word {
  std::string text;
  // The quotes are stripped from the text, so this flag alone tells "end" as a text from the
  // closing word end.
  bool quoted = false;
};

// Cuts one line into words, so that `rect "a b" #FF0000 # note` gives rect, a b and #FF0000. There
// is no escape for a quote inside a quoted text, and a text cannot run on to the next line. An
// empty pair of quotes still gives a word, an empty one.
bool SplitLine(const std::string& line, std::vector<Word>& words, std::string& err) {
  words.clear();
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    if (line[i] == '"') {
      const size_t end = line.find('"', i + 1);
      if (end == std::string::npos) {
        err = "unterminated string";
        return false;
      }
      words.push_back({line.substr(i + 1, end - i - 1), true});
      i = end + 1;
      continue;
    }
    // A four-character code may end in blanks ('cut ').
    if (line[i] == '\'' && i + 5 < line.size() && line[i + 5] == '\'') {
      words.push_back({line.substr(i, 6), false});
      i += 6;
      continue;
    }
    size_t end = i;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
    std::string w = line.substr(i, end - i);
    // "#" as a word of its own starts a comment; "#..." is a colour.
    if (w == "#") break;
    words.push_back({w, false});
    i = end;
  }
  return true;
}

// A state machine fed one line at a time. Blocks do not nest, except that a picture lies inside a
// picture set and its "end" leads back to the set instead of the top level. A failed run leaves in
// the resources whatever was added before the bad line.
class Parser {
 public:
  Parser(CCanvasResources& out, SourceError& error) : out_(out), error_(error) {}

  bool Run(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      ++lineNo_;
      std::string err;
      if (!SplitLine(line, words_, err)) return Fail(err);
      at_ = 0;
      // Blank and comment lines are counted but go no further, so Line can rely on there being a
      // first word.
      if (words_.empty()) continue;
      if (!Line()) return false;
    }
    // A block still open when the text runs out is an error, reported at the last line read,
    // because its contents were not yet added.
    if (state_ != kTop) return Fail("missing \"end\"");
    return true;
  }

  std::vector<std::string> elementNames;

 private:
  enum State { kTop, kCanvas, kPictures, kPicture, kMenu, kTexts, kColors };

  // Returns false so that a caller can record the error and leave in one statement. The readers
  // below are chained with &&, which stops at the first failure and so keeps its message.
  bool Fail(const std::string& m) {
    error_ = {lineNo_, m};
    return false;
  }
  bool More() const { return at_ < words_.size(); }
  bool Next(std::string& w) {
    if (!More()) return Fail("missing value");
    w = words_[at_++].text;
    return true;
  }
  // Base 0 lets a number be written in hexadecimal, and makes a leading zero mean octal: 0x10 is
  // 16 and 010 is 8. Anything left after the digits, as in 12px, is refused, and the range is
  // checked in the wider type before narrowing.
  bool Int(int32_t& v) {
    std::string w;
    if (!Next(w)) return false;
    char* end = nullptr;
    const long long n = std::strtoll(w.c_str(), &end, 0);
    if (end == w.c_str() || *end || n < INT32_MIN || n > INT32_MAX) return Fail("not a number: " + w);
    v = int32_t(n);
    return true;
  }
  bool Color(uint32_t& c) {
    std::string w;
    if (!Next(w)) return false;
    // Seven characters are # and six digits, nine are # and eight. The six-digit form gets a top
    // byte of FF, so #102030 becomes 0xFF102030; the eight-digit form supplies that byte itself.
    if (w.size() != 7 && w.size() != 9) return Fail("not a colour: " + w);
    char* end = nullptr;
    const unsigned long v = std::strtoul(w.c_str() + 1, &end, 16);
    if (w[0] != '#' || *end) return Fail("not a colour: " + w);
    c = uint32_t(v) | (w.size() == 7 ? 0xFF000000u : 0u);
    return true;
  }
  // A quoted text of the canvas, in the Windows character set.
  bool Text(std::string& out) {
    std::string raw, bad;
    if (!Next(raw)) return false;
    if (!Utf8ToWindows(raw, out, bad)) return Fail("character " + bad + " cannot be shown");
    return true;
  }
  // Packs four characters into a number, the first in the highest byte: 'cut ' becomes 0x63757420.
  // A code of digits alone is taken as its value, and the limit of nine digits keeps that within
  // 32 bits.
  bool Code(FourCC& c) {
    std::string w;
    if (!Next(w)) return false;
    // A plain number is a code too: some menus number their items 1, 2, 3.
    if (!w.empty() && w.size() <= 9 && w.find_first_not_of("0123456789") == std::string::npos) {
      c = FourCC(uint32_t(std::stoul(w)));
      return true;
    }
    if (w.size() != 6 || w.front() != '\'' || w.back() != '\'') return Fail("not a code: " + w);
    c = (uint32_t(uint8_t(w[1])) << 24) | (uint32_t(uint8_t(w[2])) << 16) | (uint32_t(uint8_t(w[3])) << 8) |
        uint32_t(uint8_t(w[4]));
    return true;
  }
  // The reader refuses what is turned over or too large, so the compiler must too. Sizes are
  // checked before they are added to a position, so the sum cannot overflow.
  bool Sound(const QRect& r) {
    if (r.right < r.left || r.bottom < r.top) return Fail("rectangle turned over");
    if (!CCanvasResources::IsSoundRect(r)) return Fail("rectangle too large");
    return true;
  }
  // Turns a position and a size into edges: 10 20 30 40 becomes left 10, top 20, right 40, bottom
  // 60. A width or height of zero passes the checks here.
  bool Sized(QRect& r, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (w < 0 || h < 0) return Fail("rectangle turned over");
    auto far = [](int32_t v) {
      return v < -CCanvasResources::kMaxCoordinate || v > CCanvasResources::kMaxCoordinate;
    };
    if (w > CCanvasResources::kMaxRectSide || h > CCanvasResources::kMaxRectSide || far(x) || far(y))
      return Fail("rectangle too large");
    r = {x, y, x + w, y + h};
    return Sound(r);
  }
  bool Rect(QRect& r) { return Int(r.left) && Int(r.top) && Int(r.right) && Int(r.bottom) && Sound(r); }
  bool Box(QRect& r) {  // x y width height
    int32_t x = 0, y = 0, w = 0, h = 0;
    return Int(x) && Int(y) && Int(w) && Int(h) && Sized(r, x, y, w, h);
  }

  bool Line() {
    std::string head;
    Next(head);
    switch (state_) {
      case kTop:
        return Top(head);
      case kCanvas:
        return CanvasLine(head);
      case kPictures:
        return PicturesLine(head);
      case kPicture:
        return PictureLine(head);
      case kMenu:
        return MenuLine(head);
      case kTexts:
        return TextsLine(head);
      case kColors:
        return ColorsLine(head);
    }
    return false;
  }

  bool Top(const std::string& head) {
    if (head == "canvas") {
      // The names are cleared with the canvas, so an element name must be unique only within its
      // own canvas and a parent cannot be looked up in an earlier one.
      canvas_ = {};
      names_.clear();
      if (!Next(canvas_.name)) return false;
      QPoint at, size;
      while (More()) {
        std::string k;
        Next(k);
        if (k == "at") {
          if (!(Int(at.x) && Int(at.y))) return false;
        } else if (k == "size") {
          if (!(Int(size.x) && Int(size.y))) return false;
        } else if (k == "background") {
          if (!Color(canvas_.background)) return false;
        } else
          return Fail("unknown canvas word: " + k);
      }
      // "at" and "size" may come in either order, so the rectangle is built only when the whole
      // line has been read.
      if (!Sized(canvas_.rect, at.x, at.y, size.x, size.y)) return false;
      state_ = kCanvas;
      return true;
    }
    if (head == "pictures") {
      std::string name;
      if (!Next(name)) return false;
      set_ = CIxImage(name, {});
      state_ = kPictures;
      return true;
    }
    if (head == "style") {
      int32_t number = 0;
      if (!Int(number)) return false;
      CFoStyle s;
      while (More()) {
        std::string k;
        Next(k);
        int32_t v = 0;
        if (k == "family") {
          if (!Next(s.family)) return false;
        } else if (k == "size") {
          if (!Int(s.size)) return false;
          if (s.size < 1 || s.size > 512) return Fail("bad size");
        } else if (k == "bold") {
          if (!Int(v)) return false;
          s.bold = v != 0;
        } else if (k == "color") {
          if (!Color(s.color)) return false;
        } else if (k == "align") {
          std::string a;
          if (!Next(a)) return false;
          if (a == "left")
            s.align = CFoStyle::kLeft;
          else if (a == "centre")
            s.align = CFoStyle::kCentre;
          else if (a == "right")
            s.align = CFoStyle::kRight;
          else
            return Fail("unknown alignment: " + a);
        } else
          return Fail("unknown style word: " + k);
      }
      // The parser keeps its own copy because the "text" lines of pictures draw with it during
      // this same run. A number used again replaces the earlier style for the lines that follow.
      styles_[number] = s;
      out_.AddStyle(number, s);
      return true;
    }
    if (head == "texts" || head == "colors") {
      if (!(Int(listNumber_) && Next(listName_))) return false;
      if (listName_.size() > 31) return Fail("a list name has at most 31 characters");
      // Text lists and colour tables share the number and name members, and only one can be open
      // at a time. Both lists are emptied so that nothing of the previous block is carried over.
      texts_.clear();
      colors_.clear();
      state_ = head == "texts" ? kTexts : kColors;
      return true;
    }
    if (head == "menu") {
      menu_ = {};
      if (!(Int(menu_.number) && Text(menu_.title))) return false;
      while (More()) {
        std::string k;
        Next(k);
        if (k == "custom")
          menu_.headerFlags |= CMenuRes::kCustomPopup;
        else if (k == "several-checks")
          menu_.headerFlags |= CMenuRes::kSeveralChecks;
        else
          return Fail("unknown menu word: " + k);
      }
      state_ = kMenu;
      return true;
    }
    return Fail("unknown word: " + head);
  }

  bool CanvasLine(const std::string& head) {
    if (head == "end") {
      // The first element is the root and the default parent of the others, so a canvas without
      // one is refused.
      if (canvas_.elements.empty()) return Fail("a canvas needs a root element");
      out_.AddCanvas(canvas_);
      state_ = kTop;
      return true;
    }
    if (head != "element") return Fail("unknown canvas line: " + head);
    CElementRes e;
    if (!Next(e.name)) return false;
    if (names_.count(e.name)) return Fail("element named twice: " + e.name);
    std::string parent;
    bool textList = false;
    while (More()) {
      std::string k;
      Next(k);
      if (k == "class") {
        std::string c;
        if (!Next(c)) return false;
        if (c.size() != 1) return Fail("a class is one character");
        e.cls = c[0];
      } else if (k == "parent") {
        if (!Next(parent)) return false;
      } else if (k == "rect") {
        if (!Rect(e.rect)) return false;
      } else if (k == "box") {
        if (!Box(e.rect)) return false;
      } else if (k == "priority") {
        if (!Int(e.priority)) return false;
      } else if (k == "mode") {
        int32_t m = 0;
        if (!Int(m)) return false;
        // The number is read as signed and then converted, so -1 sets every bit, while 0xFFFFFFFF
        // lies outside the range Int accepts.
        e.locationMode = uint32_t(m);
      } else if (k == "hidden")
        e.flags |= CElementRes::kHidden;
      else if (k == "inactive")
        e.flags |= CElementRes::kInactive;
      else if (k == "pictures") {
        if (!Next(e.pictures)) return false;
      } else if (k == "texts") {  // a text element's own list, kept where pictures go
        if (!Next(e.pictures)) return false;
        // Remembers that the name is that of a text list, since the field is shared: without it
        // the check below would look for a picture set of that name and fail.
        textList = true;
      } else if (k == "index") {
        if (!Int(e.index)) return false;
      } else if (k == "style") {
        if (!Int(e.style)) return false;
      } else if (k == "text") {
        if (!Text(e.text)) return false;
      } else
        return Fail("unknown element word: " + k);
    }
    if (canvas_.elements.empty()) {
      if (!parent.empty()) return Fail("the first element is the root and has no parent");
    } else {
      // An element that names no parent belongs to the root. Only elements already read are in the
      // map, so a parent's index is always lower than that of its child, and an element cannot be
      // its own parent.
      auto it = names_.find(parent.empty() ? canvas_.elements[0].name : parent);
      if (it == names_.end()) return Fail("unknown parent: " + parent);
      e.parent = it->second;
    }
    if (textList && e.cls != 't') return Fail("only text elements have text lists");
    if (!textList && !e.pictures.empty() && !out_.PictureSet(e.pictures))
      return Fail("picture set not defined before use: " + e.pictures);
    // Entered just before the element is appended, so the current size is the index it is about to
    // get. Swapping the two steps would make every child point one element too far.
    names_[e.name] = int32_t(canvas_.elements.size());
    // Unlike the map, this list is not cleared between canvases, so a name used in two of them
    // appears twice.
    elementNames.push_back(e.name);
    canvas_.elements.push_back(e);
    return true;
  }

  bool PicturesLine(const std::string& head) {
    if (head == "end") {
      out_.AddPictureSet(set_);
      state_ = kTop;
      return true;
    }
    if (head != "picture") return Fail("unknown pictures line: " + head);
    int32_t w = 0, h = 0;
    if (!(Int(w) && Int(h))) return false;
    if (w < 1 || h < 1 || w > 4096 || h > 4096) return Fail("bad picture size");
    // Each picture gets a new image. The set is handed this shared pointer at "end", so reusing
    // one image would let later lines draw into a picture already added.
    picture_ = std::make_shared<CImage>(w, h);
    state_ = kPicture;
    return true;
  }

  // Each line draws at once into the open picture, over what earlier lines left, so the order of
  // lines is the order of layers.
  bool PictureLine(const std::string& head) {
    CImage& im = *picture_;
    CDeviceContext dc(&im);
    if (head == "end") {
      set_.Add(picture_);
      state_ = kPictures;
      return true;
    }
    uint32_t c = 0;
    QRect r;
    if (head == "fill") {
      if (!Color(c)) return false;
      im.SetIVs(c);
      return true;
    }
    if (head == "frame") {
      if (!Color(c)) return false;
      dc.FrameRect(im.Bounds(), CDeviceContext::Brush::Solid(c));
      return true;
    }
    if (head == "rect") {
      if (!(Box(r) && Color(c))) return false;
      im.SetIVs(c, &r);
      return true;
    }
    if (head == "oval") {
      if (!(Box(r) && Color(c))) return false;
      // Pen and brush get the same colour, so the oval has no outline of another colour.
      dc.SetPen(c);
      dc.SelectBrush(CDeviceContext::Brush::Solid(c));
      dc.Ellipse(r);
      return true;
    }
    // Two forms share this word, told apart by what follows: a colour means the whole picture is
    // filled from top to bottom, anything else must be the box of the longer form. With nothing
    // after it, the short form reports the missing value.
    if (head == "gradient" && More() && words_[at_].text.rfind('#', 0) != 0) return GradientLine(im);
    if (head == "gradient") {  // top colour to bottom colour
      uint32_t bottom;
      if (!(Color(c) && Color(bottom))) return false;
      for (int32_t y = 0; y < im.Height(); ++y) {
        CImVector v(c);
        // The weight of the bottom colour runs from 0 in the first row to 256 in the last: a
        // picture 5 high gets 0, 64, 128, 192 and 256. A picture one row high takes weight 0,
        // which also avoids a division by zero.
        v.BlendRGB_(im.Height() > 1 ? y * 256 / (im.Height() - 1) : 0, CImVector(bottom));
        QRect row{0, y, im.Width(), y + 1};
        im.SetIVs(v.v, &row);
      }
      return true;
    }
    if (head == "text") {
      int32_t style = 0;
      std::string s;
      if (!(Int(style) && Text(s))) return false;
      auto it = styles_.find(style);
      if (it == styles_.end()) return Fail("style not defined before use");
      // An optional box places the text; without one it is centred in the picture.
      QRect box = im.Bounds();
      if (More() && !Box(box)) return false;
      it->second.Draw(im, s, box, im.Bounds());
      return true;
    }
    if (head == "zone") {  // alpha bytes that carry a zone code
      int32_t code = 0;
      if (!(Box(r) && Int(code))) return false;
      if (code < 0 || code > 255) return Fail("a zone code is 0-255");
      // Cut to the picture, so a zone may reach over its edge and the loops still touch only
      // existing pixels.
      r = QIntersect(r, im.Bounds());
      for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) {
          // Only the alpha byte is replaced; the colour drawn there before stays.
          CImVector v(im.Pixel(x, y));
          v.SetAlpha(uint8_t(code));
          im.SetPixel(x, y, v.v);
        }
      return true;
    }
    return Fail("unknown picture line: " + head);
  }

  // gradient <x> <y> <w> <h> down|across <colour> <colour> [<colour> ...]
  bool GradientLine(CImage& im) {
    QRect box;
    std::string direction;
    if (!(Box(box) && Next(direction))) return false;
    if (direction != "down" && direction != "across")
      return Fail("a gradient runs down or across: " + direction);
    std::vector<uint32_t> stops;
    // The colours take up the rest of the line, so nothing else can follow them.
    while (More()) {
      uint32_t c = 0;
      if (!Color(c)) return false;
      stops.push_back(c);
    }
    if (stops.size() < 2) return Fail("a gradient needs two colours or more");
    if (stops.size() > kMaxGradientStops) return Fail("a gradient has at most 32 colours");
    FillGradient(im, box, direction == "down" ? GradientDirection::kDown : GradientDirection::kAcross, stops);
    return true;
  }

  bool TextsLine(const std::string& head) {
    // The closing word must be unquoted, so a list can hold the text "end" itself.
    if (head == "end" && !words_[0].quoted) {
      out_.AddTextList(listNumber_, {listName_, texts_});
      state_ = kTop;
      return true;
    }
    // Each line is one quoted text, stored Mac Roman.
    if (!words_[0].quoted || words_.size() != 1) return Fail("a text list line is one quoted text");
    std::string text, bad;
    if (!Utf8ToMacRoman(head, text, bad)) return Fail("character " + bad + " has no Mac Roman code");
    texts_.push_back(text);
    return true;
  }

  bool ColorsLine(const std::string& head) {
    if (head == "end") {
      out_.AddColorTable(listNumber_, {listName_, colors_});
      state_ = kTop;
      return true;
    }
    // Line has already taken the first word as the head, but here it is the colour itself, so the
    // position steps back for Color to read it.
    --at_;
    uint32_t c = 0;
    if (!Color(c)) return false;
    colors_.push_back(CImVector(c));
    return true;
  }

  bool MenuLine(const std::string& head) {
    if (head == "end") {
      out_.AddMenu(menu_);
      state_ = kTop;
      return true;
    }
    CMenuItemRes it;
    if (head == "separator") {
      it.flags = CMenuItemRes::kSeparator;
      menu_.items.push_back(it);
      return true;
    }
    if (head != "item") return Fail("unknown menu line: " + head);
    if (!Text(it.caption)) return false;
    // "checked" and "checkable" set the same flag, so the compiled menu does not tell them apart.
    while (More()) {
      std::string k;
      Next(k);
      if (k == "key") {
        if (!Text(it.keyText)) return false;
      } else if (k == "command") {
        if (!Code(it.command)) return false;
      } else if (k == "submenu") {
        if (!Int(it.submenu)) return false;
      } else if (k == "disabled")
        it.flags |= CMenuItemRes::kDisabled;
      else if (k == "checked" || k == "checkable")
        it.flags |= CMenuItemRes::kChecked;
      else
        return Fail("unknown item word: " + k);
    }
    menu_.items.push_back(it);
    return true;
  }

  CCanvasResources& out_;
  SourceError& error_;
  std::vector<Word> words_;
  // The next word to read in words_; Run sets it back to 0 for each line.
  size_t at_ = 0;
  int lineNo_ = 0;
  State state_ = kTop;
  CCanvasRes canvas_;
  // From an element's name to its index in canvas_.elements, for the open canvas.
  std::map<std::string, int32_t> names_;
  CIxImage set_;
  std::shared_ptr<CImage> picture_;
  CMenuRes menu_;
  // Kept for the whole run, as pictures anywhere later in the text may use these styles.
  std::map<int32_t, CFoStyle> styles_;
  int32_t listNumber_ = 0;
  std::string listName_;
  std::vector<std::string> texts_;
  std::vector<CImVector> colors_;
};

}  // namespace

bool ParseCanvasSource(const std::string& text, const std::string& file, CCanvasResources& out,
                       SourceError& error) {
  Parser p(out, error);
  const bool ok = p.Run(text);
  // Puts the place before the message, as in "main.txt:12: not a number: x"; error.line keeps the
  // number by itself.
  if (!ok) error.message = file + ":" + std::to_string(error.line) + ": " + error.message;
  return ok;
}

// Runs the full parse into resources that are thrown away, so the names come only from a text that
// passes every check. Picture sets added from another source are not seen here: the text must
// define those its elements use. Names are appended to what the caller has, and on failure nothing
// is added.
bool ElementNamesOf(const std::string& text, std::vector<std::string>& names, SourceError& error) {
  CCanvasResources scratch;
  Parser p(scratch, error);
  if (!p.Run(text)) return false;
  names.insert(names.end(), p.elementNames.begin(), p.elementNames.end());
  return true;
}
