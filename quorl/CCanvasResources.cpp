#include "quorl/CCanvasResources.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

// Layout (little-endian): "TVCR", version u16 (1), reserved u16 (0), record count u32, then
// records: tag u32 ('canv', 'pics', 'styl', 'menu'), length u32, payload. Strings are a u16
// length and bytes; rectangles four i32; pictures u16 width, u16 height and width x height u32.
namespace {

constexpr uint32_t kMagic = 0x52435654;  // "TVCR" read little-endian
constexpr uint16_t kVersion = 1;
constexpr uint32_t kTagCanvas = MakeFourCC("canv"), kTagPictures = MakeFourCC("pics"),
                   kTagStyle = MakeFourCC("styl"), kTagMenu = MakeFourCC("menu");
constexpr uint32_t kMaxSide = 4096;
constexpr uint32_t kMaxString = 4096;

class Writer {
 public:
  std::vector<uint8_t> bytes;
  void U8(uint8_t v) { bytes.push_back(v); }
  void U16(uint16_t v) { U8(uint8_t(v)), U8(uint8_t(v >> 8)); }
  void U32(uint32_t v) { U16(uint16_t(v)), U16(uint16_t(v >> 16)); }
  void I32(int32_t v) { U32(uint32_t(v)); }
  void Str(const std::string& s) {
    const size_t n = std::min<size_t>(s.size(), kMaxString);
    U16(uint16_t(n));
    bytes.insert(bytes.end(), s.begin(), s.begin() + ptrdiff_t(n));
  }
  void Rect(const QRect& r) { I32(r.left), I32(r.top), I32(r.right), I32(r.bottom); }
  void Record(uint32_t tag, const Writer& payload) {
    U32(tag);
    U32(uint32_t(payload.bytes.size()));
    bytes.insert(bytes.end(), payload.bytes.begin(), payload.bytes.end());
  }
};

// Every read checks the bytes left; a short read sets `bad` and answers zeros.
class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool bad = false;
  size_t Left() const { return n_ - at_; }
  bool Need(size_t k) {
    if (bad || Left() < k) bad = true;
    return !bad;
  }
  uint8_t U8() { return Need(1) ? p_[at_++] : 0; }
  uint16_t U16() { uint16_t lo = U8(); return uint16_t(lo | (U8() << 8)); }
  uint32_t U32() { uint32_t lo = U16(); return lo | (uint32_t(U16()) << 16); }
  int32_t I32() { return int32_t(U32()); }
  std::string Str() {
    const uint16_t len = U16();
    if (len > kMaxString || !Need(len)) { bad = true; return {}; }
    std::string s(reinterpret_cast<const char*>(p_ + at_), len);
    at_ += len;
    return s;
  }
  QRect Rect() { QRect r; r.left = I32(); r.top = I32(); r.right = I32(); r.bottom = I32(); return r; }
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

std::vector<uint8_t> CCanvasResources::Serialize() const {
  Writer w;
  w.U32(kMagic), w.U16(kVersion), w.U16(0);
  w.U32(uint32_t(canvases_.size() + pictures_.size() + styles_.size() + menus_.size()));
  for (const CCanvasRes& c : canvases_) {
    Writer p;
    p.Str(c.name), p.Rect(c.rect), p.U32(c.background), p.U32(uint32_t(c.elements.size()));
    for (const CElementRes& e : c.elements) {
      p.Str(e.name), p.U8(uint8_t(e.cls)), p.I32(e.parent), p.Rect(e.rect), p.I32(e.priority);
      p.U32(e.locationMode), p.U32(e.flags), p.Str(e.pictures), p.I32(e.index), p.I32(e.style);
      p.Str(e.text);
    }
    w.Record(kTagCanvas, p);
  }
  for (const auto& [name, set] : pictures_) {
    Writer p;
    p.Str(name), p.U32(uint32_t(set.Count()));
    for (int32_t i = 0; i < set.Count(); ++i) {
      const CImage* im = set.Image(i);
      p.U16(uint16_t(im->Width())), p.U16(uint16_t(im->Height()));
      for (int32_t k = 0; k < im->Width() * im->Height(); ++k) p.U32(im->Pixels()[k]);
    }
    w.Record(kTagPictures, p);
  }
  for (const auto& [number, style] : styles_) {
    Writer p;
    p.I32(number);
    WriteStyle(p, style);
    w.Record(kTagStyle, p);
  }
  for (const auto& [number, menu] : menus_) {
    Writer p;
    p.I32(number), p.Str(menu.title), p.U32(uint32_t(menu.items.size()));
    for (const CMenuItemRes& it : menu.items) {
      p.Str(it.caption), p.Str(it.keyText), p.U32(it.command), p.U32(it.flags), p.I32(it.submenu);
    }
    w.Record(kTagMenu, p);
  }
  return w.bytes;
}

int32_t CCanvasResources::LoadBytes(const uint8_t* bytes, size_t length) {
  Reader r(bytes, length);
  if (length < 12 || r.U32() != kMagic) return kResultNotResourceFile;
  if (r.U16() != kVersion) return kResultBadFormat;
  r.U16();
  const uint32_t records = r.U32();
  CCanvasResources out;
  for (uint32_t n = 0; n < records; ++n) {
    const uint32_t tag = r.U32();
    const uint32_t len = r.U32();
    if (r.bad || len > r.Left()) return kResultBadFormat;
    Reader p = r.Sub(len);
    if (tag == kTagCanvas) {
      CCanvasRes c;
      c.name = p.Str(), c.rect = p.Rect(), c.background = p.U32();
      const uint32_t count = p.U32();
      // Each element needs at least 49 bytes, which bounds the count by the bytes present.
      if (p.bad || count > p.Left() / 49) return kResultBadFormat;
      for (uint32_t i = 0; i < count; ++i) {
        CElementRes e;
        e.name = p.Str(), e.cls = char(p.U8()), e.parent = p.I32(), e.rect = p.Rect();
        e.priority = p.I32(), e.locationMode = p.U32(), e.flags = p.U32(), e.pictures = p.Str();
        e.index = p.I32(), e.style = p.I32(), e.text = p.Str();
        // A parent must come earlier, so the tree has no cycles; only the first is the root.
        if (p.bad || e.parent >= int32_t(i) || (i > 0 && e.parent < 0) || (i == 0 && e.parent != -1))
          return kResultBadFormat;
        c.elements.push_back(std::move(e));
      }
      out.canvases_.push_back(std::move(c));
    } else if (tag == kTagPictures) {
      const std::string name = p.Str();
      const uint32_t count = p.U32();
      if (p.bad || count > p.Left() / 4) return kResultBadFormat;
      CIxImage set(name, {});
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t w = p.U16(), h = p.U16();
        if (p.bad || w == 0 || h == 0 || w > kMaxSide || h > kMaxSide ||
            uint64_t(w) * h * 4 > p.Left())
          return kResultBadFormat;
        auto im = std::make_shared<CImage>();
        if (im->Create(int32_t(w), int32_t(h))) return kResultOutOfMemory;
        for (uint32_t k = 0; k < w * h; ++k) im->Pixels()[k] = p.U32();
        set.Add(im);
      }
      out.pictures_[name] = set;
    } else if (tag == kTagStyle) {
      const int32_t number = p.I32();
      out.styles_[number] = ReadStyle(p);
    } else if (tag == kTagMenu) {
      CMenuRes m;
      m.number = p.I32(), m.title = p.Str();
      const uint32_t count = p.U32();
      if (p.bad || count > p.Left() / 16) return kResultBadFormat;
      for (uint32_t i = 0; i < count; ++i) {
        CMenuItemRes it;
        it.caption = p.Str(), it.keyText = p.Str(), it.command = p.U32(), it.flags = p.U32();
        it.submenu = p.I32();
        m.items.push_back(std::move(it));
      }
      out.menus_[m.number] = std::move(m);
    }  // unknown records are skipped: newer files may carry more
    if (p.bad) return kResultBadFormat;
  }
  if (r.bad) return kResultBadFormat;
  *this = std::move(out);
  return kResultOK;
}

int32_t CCanvasResources::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return kResultFileNotFound;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return LoadBytes(bytes.data(), bytes.size());
}

int32_t CCanvasResources::Save(const std::string& path) const {
  const std::vector<uint8_t> bytes = Serialize();
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return kResultFileNotFound;
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out.flush()) {
      std::remove(temp.c_str());
      return kResultFileBusy;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return kResultFileBusy;
  }
  return kResultOK;
}

const CCanvasRes* CCanvasResources::Canvas(const std::string& name) const {
  for (const CCanvasRes& c : canvases_)
    if (c.name == name) return &c;
  return nullptr;
}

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
