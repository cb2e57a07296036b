/*
 * Turns canvases, picture sets, text styles and menus into the byte records of a resource file and
 * back. Save fills a new CResourceEnv through WriteInto, where a Writer builds the records; Load
 * opens a file and lets ReadFrom run a Reader over the entries. The writing and the reading
 * function of a kind must go through the same fields in the same order, as nothing in the bytes
 * marks a field. Text lists and colour tables are only written here, through CIxText and CIxColor.
 */
#include "quorl/CCanvasResources.h"

#include <algorithm>
#include <memory>

#include "quorl/CIxColor.h"
#include "quorl/CIxText.h"
#include "quorl/CResourceEnv.h"

// Records are entries of a resource file, one per canvas, picture set, style and menu. Fields are
// little-endian: strings a u16 length and bytes; rectangles four i32 (left, top, right, bottom);
// pictures u16 width, u16 height and width x height colour words.
namespace {

constexpr uint32_t kMaxSide = 4096;
// The smallest stored element: 2 for each of three empty strings, 1 for cls, 16 for the rectangle
// and 4 for each of the six other words, so 6 + 1 + 16 + 24 = 47. A new field in CanvasRecord
// changes this sum.
constexpr uint32_t kMinElementBytes = 47;
constexpr uint32_t kMaxString = 4096;

class Writer {
 public:
  std::vector<uint8_t> bytes;
  void U8(uint8_t v) { bytes.push_back(v); }
  void U16(uint16_t v) { U8(uint8_t(v)), U8(uint8_t(v >> 8)); }
  void U32(uint32_t v) { U16(uint16_t(v)), U16(uint16_t(v >> 16)); }
  void I32(int32_t v) { U32(uint32_t(v)); }
  void Str(const std::string& s) {
    // Longer strings are cut at the limit that Reader::Str accepts, so a written string can be
    // read back; 4096 also fits the u16 in front.
    const size_t n = std::min<size_t>(s.size(), kMaxString);
    U16(uint16_t(n));
    bytes.insert(bytes.end(), s.begin(), s.begin() + ptrdiff_t(n));
  }
  void Rect(const QRect& r) { I32(r.left), I32(r.top), I32(r.right), I32(r.bottom); }
};

// Every read checks the bytes left; a short read sets `bad` and answers zeros.
class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool bad = false;
  size_t Left() const { return n_ - at_; }
  bool Need(size_t k) {
    // The flag is sticky: after one short read the later ones answer zeros too and the position
    // stays put, so a caller may read several fields and test `bad` once.
    if (bad || Left() < k) bad = true;
    return !bad;
  }
  uint8_t U8() { return Need(1) ? p_[at_++] : 0; }
  uint16_t U16() {
    // The low byte is read in its own statement because C++ leaves open which side of | runs
    // first; the bytes 34 12 give 0x1234.
    uint16_t lo = U8();
    return uint16_t(lo | (U8() << 8));
  }
  uint32_t U32() {
    uint32_t lo = U16();
    return lo | (uint32_t(U16()) << 16);
  }
  int32_t I32() { return int32_t(U32()); }
  std::string Str() {
    const uint16_t len = U16();
    if (len > kMaxString || !Need(len)) {
      bad = true;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(p_ + at_), len);
    at_ += len;
    return s;
  }
  // `count` little-endian words at once (pictures are most of the bytes a canvas reads).
  void Words(uint32_t* out, size_t count) {
    // Dividing the bytes left keeps count * 4 from overflowing. On failure the whole output is
    // still filled, so the caller never sees unset pixels.
    if (count > Left() / 4 || !Need(count * 4)) {
      bad = true;
      std::fill_n(out, count, 0u);
      return;
    }
    const uint8_t* b = p_ + at_;
    for (size_t k = 0; k < count; ++k, b += 4)
      out[k] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    at_ += count * 4;
  }
  QRect Rect() {
    QRect r;
    r.left = I32();
    r.top = I32();
    r.right = I32();
    r.bottom = I32();
    return r;
  }
  Reader Sub(size_t len) {
    if (!Need(len)) return Reader(p_, 0);
    Reader r(p_ + at_, len);
    at_ += len;
    return r;
  }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t at_ = 0;
};

void WriteStyle(Writer& w, const CFoStyle& s) {
  w.Str(s.family), w.I32(s.size), w.U8(s.bold ? 1 : 0), w.U32(s.color), w.I32(s.align);
}

CFoStyle ReadStyle(Reader& r) {
  CFoStyle s;
  s.family = r.Str();
  s.size = r.I32();
  s.bold = r.U8() != 0;
  s.color = r.U32();
  s.align = r.I32();
  if (s.size < 1 || s.size > 512 || s.align < 0 || s.align > 2) r.bad = true;
  return s;
}

}  // namespace

namespace {
// Entry type names of the records in a resource file.
const char* const kCanvasType = "canvas";
const char* const kPicturesType = "picture set";
const char* const kStyleType = "text style";
const char* const kMenuType = "popup menu";

Writer CanvasRecord(const CCanvasRes& c) {
  Writer p;
  // Commas run their operands from left to right, so the order on the line is the order of the
  // bytes, and ReadCanvas takes the fields back in this sequence.
  p.Str(c.name), p.Rect(c.rect), p.U32(c.background), p.U32(uint32_t(c.elements.size()));
  for (const CElementRes& e : c.elements) {
    p.Str(e.name), p.U8(uint8_t(e.cls)), p.I32(e.parent), p.Rect(e.rect), p.I32(e.priority);
    p.U32(e.locationMode), p.U32(e.flags), p.Str(e.pictures), p.I32(e.index), p.I32(e.style);
    p.Str(e.text);
  }
  return p;
}

Writer PicturesRecord(const CIxImage& set) {
  Writer p;
  p.Str(set.Name()), p.U32(uint32_t(set.Count()));
  for (int32_t i = 0; i < set.Count(); ++i) {
    const CImage* im = set.Image(i);
    p.U16(uint16_t(im->Width())), p.U16(uint16_t(im->Height()));
    for (int32_t k = 0; k < im->Width() * im->Height(); ++k) p.U32(im->Pixels()[k]);
  }
  return p;
}

Writer MenuRecord(const CMenuRes& menu) {
  Writer p;
  p.I32(menu.number), p.Str(menu.title), p.U32(uint32_t(menu.items.size()));
  for (const CMenuItemRes& it : menu.items)
    p.Str(it.caption), p.Str(it.keyText), p.U32(it.command), p.U32(it.flags), p.I32(it.submenu);
  return p;
}

int32_t ReadCanvas(Reader& p, CCanvasRes& c) {
  c.name = p.Str(), c.rect = p.Rect(), c.background = p.U32();
  if (p.bad || !CCanvasResources::IsSoundRect(c.rect)) return kResultBadFormat;
  const uint32_t count = p.U32();
  // Each element takes at least 47 bytes (all texts empty), which bounds the count by the bytes
  // present.
  if (p.bad || count > p.Left() / kMinElementBytes) return kResultBadFormat;
  for (uint32_t i = 0; i < count; ++i) {
    CElementRes e;
    e.name = p.Str(), e.cls = char(p.U8()), e.parent = p.I32(), e.rect = p.Rect();
    e.priority = p.I32(), e.locationMode = p.U32(), e.flags = p.U32(), e.pictures = p.Str();
    e.index = p.I32(), e.style = p.I32(), e.text = p.Str();
    // A parent must come earlier, so the tree has no cycles; only the first is the root.
    if (p.bad || e.parent >= int32_t(i) || (i > 0 && e.parent < 0) || (i == 0 && e.parent != -1) ||
        !CCanvasResources::IsSoundRect(e.rect))
      return kResultBadFormat;
    c.elements.push_back(std::move(e));
  }
  return p.bad ? kResultBadFormat : kResultOK;
}

int32_t ReadPictures(Reader& p, CIxImage& out) {
  const std::string name = p.Str();
  const uint32_t count = p.U32();
  if (p.bad || count > p.Left() / 4) return kResultBadFormat;
  CIxImage set(name, {});
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t w = p.U16(), h = p.U16();
    // The size is tested against the bytes left before Create, so a damaged width or height cannot
    // ask for more pixels than the entry holds. A 100 x 50 picture needs 20000 bytes here.
    if (p.bad || w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || uint64_t(w) * h * 4 > p.Left())
      return kResultBadFormat;
    auto im = std::make_shared<CImage>();
    if (im->Create(int32_t(w), int32_t(h))) return kResultOutOfMemory;
    p.Words(im->Pixels(), size_t(w) * h);
    set.Add(im);
  }
  // The caller's set changes only after the last picture was read; an early return leaves it as it
  // was.
  out = set;
  return p.bad ? kResultBadFormat : kResultOK;
}

int32_t ReadMenu(Reader& p, CMenuRes& m) {
  m.number = p.I32(), m.title = p.Str();
  const uint32_t count = p.U32();
  // An item takes at least 16 bytes: two empty strings of 2 and three words of 4.
  if (p.bad || count > p.Left() / 16) return kResultBadFormat;
  for (uint32_t i = 0; i < count; ++i) {
    CMenuItemRes it;
    it.caption = p.Str(), it.keyText = p.Str(), it.command = p.U32(), it.flags = p.U32();
    it.submenu = p.I32();
    m.items.push_back(std::move(it));
  }
  return p.bad ? kResultBadFormat : kResultOK;
}

// Entry names are shortened to leave one byte of kNameBytes for the closing zero. The record
// itself holds the longer name and ReadFrom takes that one, so lookups by name do not depend on
// the cut.
std::string Cut(const std::string& s) { return s.substr(0, CResRef::kNameBytes - 1); }
}  // namespace

bool CCanvasResources::IsSoundRect(const QRect& r) {
  auto within = [](int32_t v) { return v >= -kMaxCoordinate && v <= kMaxCoordinate; };
  // The order of the tests matters: once the edges lie within kMaxCoordinate, a width is at most
  // 2097152 and the subtraction cannot overflow. A rectangle without width or height passes; a
  // side from 0 to 8192 just passes, one from 0 to 8193 fails.
  return within(r.left) && within(r.top) && within(r.right) && within(r.bottom) && r.right >= r.left &&
         r.bottom >= r.top && r.Width() <= kMaxRectSide && r.Height() <= kMaxRectSide;
}

int32_t CCanvasResources::WriteInto(CResourceEnv& env) const {
  auto put = [&env](const char* type, int32_t id, const std::string& name, const Writer& w) {
    return env.PutEntryBytes(CResRef(type, id, Cut(name).c_str()), w.bytes.data(), uint32_t(w.bytes.size()));
  };
  // Canvases and picture sets have no number of their own, so they are counted from 1 in the order
  // of their containers, which for picture sets is by name. Styles, menus, text lists and colour
  // tables use their map key.
  int32_t id = 0;
  for (const CCanvasRes& c : canvases_)
    if (!put(kCanvasType, ++id, c.name, CanvasRecord(c))) return env.Error();
  id = 0;
  for (const auto& [name, set] : pictures_)
    if (!put(kPicturesType, ++id, name, PicturesRecord(set))) return env.Error();
  for (const auto& [number, style] : styles_) {
    Writer w;
    WriteStyle(w, style);
    if (!put(kStyleType, number, "", w)) return env.Error();
  }
  for (const auto& [number, menu] : menus_)
    if (!put(kMenuType, number, menu.title, MenuRecord(menu))) return env.Error();
  for (const auto& [number, list] : textLists_)
    if (int32_t err = CIxText::Store(&env, number, Cut(list.name).c_str(), list.texts)) return err;
  for (const auto& [number, table] : colorTables_)
    if (int32_t err = CIxColor::Store(&env, number, Cut(table.name).c_str(), table.colors)) return err;
  return kResultOK;
}

int32_t CCanvasResources::ReadFrom(CResourceEnv& env) {
  // Everything is read into a separate object that replaces this one only at the end, so a damaged
  // record leaves the old contents whole. Its text lists and colour tables are empty, so those
  // held before go away with the rest.
  CCanvasResources out;
  std::vector<uint8_t> bytes;
  for (int32_t id : env.ResTypeIds(kCanvasType)) {
    if (!env.GetEntryBytes(CResRef(kCanvasType, id), bytes)) return env.Error();
    Reader r(bytes.data(), bytes.size());
    CCanvasRes c;
    if (int32_t err = ReadCanvas(r, c)) return err;
    out.canvases_.push_back(std::move(c));
  }
  for (int32_t id : env.ResTypeIds(kPicturesType)) {
    if (!env.GetEntryBytes(CResRef(kPicturesType, id), bytes)) return env.Error();
    Reader r(bytes.data(), bytes.size());
    CIxImage set;
    if (int32_t err = ReadPictures(r, set)) return err;
    out.pictures_[set.Name()] = set;
  }
  for (int32_t id : env.ResTypeIds(kStyleType)) {
    if (!env.GetEntryBytes(CResRef(kStyleType, id), bytes)) return env.Error();
    Reader r(bytes.data(), bytes.size());
    CFoStyle style = ReadStyle(r);
    if (r.bad) return kResultBadFormat;
    out.styles_[id] = style;
  }
  for (int32_t id : env.ResTypeIds(kMenuType)) {
    if (!env.GetEntryBytes(CResRef(kMenuType, id), bytes)) return env.Error();
    Reader r(bytes.data(), bytes.size());
    CMenuRes m;
    if (int32_t err = ReadMenu(r, m)) return err;
    // The entry's number wins over the one stored in the record, so the map key and the menu
    // agree.
    m.number = id;
    out.menus_[id] = std::move(m);
  }
  *this = std::move(out);
  return kResultOK;
}

int32_t CCanvasResources::Load(const std::string& path) {
  CResourceEnv env(CFileSp(path), CFile::kPermRead);
  if (!env.IsValid()) return env.Error() ? env.Error() : kResultBadFormat;
  return ReadFrom(env);
}

int32_t CCanvasResources::Save(const std::string& path) const {
  CResourceEnv env(kCreator, kFileType);
  if (int32_t err = WriteInto(env)) return err;
  return env.SaveAs(CFileSp(path));
}

// The first canvas of that name wins. The pointer lies in the vector, so AddCanvas or a successful
// ReadFrom can make it stale.
const CCanvasRes* CCanvasResources::Canvas(const std::string& name) const {
  for (const CCanvasRes& c : canvases_)
    if (c.name == name) return &c;
  return nullptr;
}

// Map entries stay in place when others are added, so this pointer, like those of Style and Menu,
// holds until ReadFrom replaces the maps.
const CIxImage* CCanvasResources::PictureSet(const std::string& name) const {
  auto it = pictures_.find(name);
  return it == pictures_.end() ? nullptr : &it->second;
}

const CFoStyle* CCanvasResources::Style(int32_t number) const {
  auto it = styles_.find(number);
  return it == styles_.end() ? nullptr : &it->second;
}

const CMenuRes* CCanvasResources::Menu(int32_t number) const {
  auto it = menus_.find(number);
  return it == menus_.end() ? nullptr : &it->second;
}
