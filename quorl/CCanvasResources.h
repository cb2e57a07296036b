#pragma once
// The contents of a canvas resource file: canvases with their element trees, picture sets, text
// styles and menus by number. Files are written by the resource compiler from text sources and
// read defensively: every count and length is checked against the bytes present.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "quorl/CFoStyle.h"
#include "quorl/CIxImage.h"
#include "quorl/QGeometry.h"
#include "quorl/QuorlTypes.h"

struct CElementRes {
  enum : uint32_t { kHidden = 0x1, kInactive = 0x2 };
  std::string name;
  char cls = 'e';       // 'i' picture, 't' text, anything else a plain element
  int32_t parent = -1;  // index of an earlier element; -1 for the root
  QRect rect{};         // parent coordinates
  int32_t priority = 0;
  uint32_t locationMode = 0;
  uint32_t flags = 0;
  std::string pictures;  // picture set name; a text element's text list name
  int32_t index = 0;
  int32_t style = -1;
  std::string text;
};

struct CCanvasRes {
  std::string name;
  QRect rect{};  // desktop placement
  uint32_t background = 0xFFECECECu;
  std::vector<CElementRes> elements;  // the first is the root
};

struct CMenuItemRes {
  enum : uint32_t { kSeparator = 0x1, kDisabled = 0x2, kChecked = 0x4 };
  std::string caption;
  std::string keyText;
  FourCC command = 0;
  uint32_t flags = 0;
  int32_t submenu = 0;  // menu number, 0 for none
};

struct CMenuRes {
  // Header flags of the stored "menu" resource (0x1 drawn by the program, 0x4 several checks).
  enum : uint32_t { kCustomPopup = 0x1, kSeveralChecks = 0x4 };
  int32_t number = 0;
  std::string title;
  uint32_t headerFlags = 0;
  std::vector<CMenuItemRes> items;
};

class CResourceEnv;

class CCanvasResources {
 public:
  static constexpr FourCC kCreator = MakeFourCC("Tnv3");
  static constexpr FourCC kFileType = MakeFourCC("Tcnv");
  // Canvas and element rectangles: never turned over, no side past kMaxRectSide (a canvas becomes
  // a picture of its size), every edge within kMaxCoordinate of the origin so that the offsets the
  // drawing code adds cannot overflow.
  static constexpr int32_t kMaxRectSide = 8192;
  static constexpr int32_t kMaxCoordinate = 1 << 20;
  static bool IsSoundRect(const QRect& r);

  // 0; -43 when the file is missing; 100 when it is not a resource file; 2 when a record is
  // damaged (nothing is kept then).
  int32_t Load(const std::string& path);
  int32_t ReadFrom(CResourceEnv& env);
  // Adds every record as an entry; the resource file keeps a failed save from the old file.
  int32_t Save(const std::string& path) const;
  int32_t WriteInto(CResourceEnv& env) const;

  const CCanvasRes* Canvas(const std::string& name) const;
  const CIxImage* PictureSet(const std::string& name) const;
  const CFoStyle* Style(int32_t number) const;
  const CMenuRes* Menu(int32_t number) const;
  const std::map<int32_t, CMenuRes>& Menus() const { return menus_; }
  const std::vector<CCanvasRes>& Canvases() const { return canvases_; }

  void AddCanvas(CCanvasRes canvas) { canvases_.push_back(std::move(canvas)); }
  void AddPictureSet(const CIxImage& set) { pictures_[set.Name()] = set; }
  void AddStyle(int32_t number, const CFoStyle& style) { styles_[number] = style; }
  void AddMenu(CMenuRes menu) { menus_[menu.number] = std::move(menu); }
  // Text lists (stored Mac Roman) and colour tables are written as the entries CIxText and
  // CIxColor read; callers read them back through those classes.
  struct TextList {
    std::string name;
    std::vector<std::string> texts;
  };
  struct ColorTable {
    std::string name;
    std::vector<CImVector> colors;
  };
  void AddTextList(int32_t number, TextList list) { textLists_[number] = std::move(list); }
  void AddColorTable(int32_t number, ColorTable table) { colorTables_[number] = std::move(table); }

 private:
  std::vector<CCanvasRes> canvases_;
  std::map<std::string, CIxImage> pictures_;
  std::map<int32_t, CFoStyle> styles_;
  std::map<int32_t, CMenuRes> menus_;
  std::map<int32_t, TextList> textLists_;
  std::map<int32_t, ColorTable> colorTables_;
};
