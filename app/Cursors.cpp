/*
 * Turns a cursor kind or name into a picture from the application's resources, or into a standard
 * console shape when there is no picture. The request in force is remembered in gKind or gName, at
 * most one of them set, and a repeat of it returns before reaching the console. A busy pointer is
 * ended first, which also clears that memory so the new shape is really sent. The pictures are
 * cached and reread when the resource generation changes.
 */
#include "app/Cursors.h"

#include "quorl/CElement.h"

#include <clocale>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/ApplResources.h"
#include "quorl/CAppl.h"
#include "quorl/CCanvasResources.h"
#include "quorl/CConsole.h"
#include "quorl/CIxText.h"
#include "quorl/CResourceEnv.h"

namespace {
// Both empty means the arrow. Setting one clears the other, so a kind and a name are never
// remembered together.
int32_t gKind = 0;
std::string gName;

// The application's cursor pictures: picture k of the set "cursors" is cursor 107 + k, and text
// k of the list "cursors" holds its hot spot and name ("x y name"). Read once per resource file.
struct CursorPicture {
  std::shared_ptr<CImage> picture;
  QPoint hotSpot{};
  std::string name;
};
uint32_t gCursorsFrom = 0;
// Kept apart from the generation number so that the first call reads the set whatever number it
// finds.
bool gCursorsRead = false;
std::vector<CursorPicture> gCursors;

const std::vector<CursorPicture>& CursorPictures() {
  if (gCursorsRead && ApplicationResourcesGeneration() == gCursorsFrom) return gCursors;
  // Marked as read before anything can fail, so a missing or unreadable set gives an empty list
  // that is not tried again until the generation changes.
  gCursorsRead = true;
  gCursorsFrom = ApplicationResourcesGeneration();
  gCursors.clear();
  CResourceEnv* env = ApplicationResources();
  CCanvasResources res;
  if (!env || !env->IsValid() || res.ReadFrom(*env) != 0) return gCursors;
  const CIxImage* set = res.PictureSet(kCursorPictureSet);
  CIxText spots(env, kCursorPictureSet);
  if (!set) return gCursors;
  // Stops after picture 17, which is cursor 124, even if the set holds more.
  for (int32_t k = 0; k < set->Count() && k <= kLastAppCursor - kFirstAppCursor; ++k) {
    CursorPicture c;
    // The entry gets its own CImage because res ends with this function. An entry without an image
    // is still added, which keeps index k in step with cursor 107 + k.
    if (CImage* image = set->Image(k)) c.picture = std::make_shared<CImage>(*image);
    int x = 0, y = 0, used = 0;
    const char* text = spots.Text(k);  // "" past the list
    // %n stores the offset of the name and is not counted in the result, hence the test for 2. For
    // "7 3 grab" the hot spot is (7, 3), used is 4 and the name is "grab". Other text leaves the
    // name empty.
    if (std::sscanf(text, "%d %d %n", &x, &y, &used) >= 2) {
      c.hotSpot = {x, y};
      c.name = text + used;
    }
    gCursors.push_back(std::move(c));
  }
  return gCursors;
}

// Kind 110 reads entry 3. The pointer leads into gCursors, so it holds only until a later call
// rereads the set; an entry without a picture counts as absent.
const CursorPicture* PictureOf(int32_t kind) {
  const std::vector<CursorPicture>& all = CursorPictures();
  const int32_t k = kind - kFirstAppCursor;
  if (k < 0 || k >= int32_t(all.size()) || !all[size_t(k)].picture) return nullptr;
  return &all[size_t(k)];
}

const CursorPicture* PictureNamed(const std::string& name) {
  for (const CursorPicture& c : CursorPictures())
    if (c.picture && c.name == name) return &c;
  return nullptr;
}

// The console's shapes for our kinds, and for cursor numbers and names that have no picture
// (crosshair for the placing tools, the hand for dragging, the four-way arrow for moving).
int32_t ConsoleShape(int32_t kind) {
  switch (kind) {
    case kCursorArrow:
      return CConsole::kArrow;
    case kCursorWait:
      return CConsole::kBusy;
    case kCursorIBeam:
      return CConsole::kText;
    default:
      break;
  }
  if (kind >= 107 && kind <= 112) return CConsole::kCross;
  if (kind >= 113 && kind <= 118) return CConsole::kHand;
  if (kind >= 119 && kind <= 124) return CConsole::kSizeAll;
  return CConsole::kArrow;
}

// Tests run in order and the first hit wins, so a name containing both "grab" and "move" gets the
// hand. A name with none of these words gets the cross.
int32_t NamedShape(const std::string& name) {
  if (name.find("hand") != std::string::npos || name.find("grab") != std::string::npos)
    return CConsole::kHand;
  if (name.find("move") != std::string::npos) return CConsole::kSizeAll;
  if (name.find("text") != std::string::npos) return CConsole::kText;
  return CConsole::kCross;
}

void PlatformSet(int32_t shape) {
  if (CConsole* c = CConsole::Console()) c->SetCursorKind(shape);
}

// Needs a cursor whose picture is set, which PictureOf and PictureNamed ensure for what they
// return.
void PlatformSet(const CursorPicture& cursor) {
  if (CConsole* c = CConsole::Console()) c->SetCursorPicture(*cursor.picture, cursor.hotSpot);
}

void ShowIfHidden(bool show) {
  CAppl* appl = CAppl::Appl();
  if (show && appl && appl->PointerHidden()) appl->ShowPointer();
}

// Kind 0 (and the null name): the arrow, when anything else is in force.
void ToArrow(bool showHidden) {
  CAppl* appl = CAppl::Appl();
  if ((appl && appl->PointerBusy()) || gKind != 0 || !gName.empty()) {
    if (appl) appl->SetPointerReady();
    PlatformSet(CConsole::kArrow);
  }
  gKind = 0;
  gName.clear();
  ShowIfHidden(showHidden);
}

// A busy pointer gives way to the shape asked for.
void LeaveBusy() {
  CAppl* appl = CAppl::Appl();
  if (appl && appl->PointerBusy()) {
    gKind = 0;
    gName.clear();
    appl->SetPointerReady();
  }
}
}  // namespace

void SetCursorKind(int32_t kind, bool showHidden) {
  if (kind == 0) {
    ToArrow(showHidden);
    return;
  }
  // Must come before the comparison: after a busy pointer gKind is 0, so asking again for the
  // earlier kind still sets its shape.
  LeaveBusy();
  if (kind == gKind) return;
  gKind = kind;
  gName.clear();
  if (const CursorPicture* picture = PictureOf(kind))
    PlatformSet(*picture);
  else
    PlatformSet(ConsoleShape(kind));
  ShowIfHidden(showHidden);
}

void SetCursorNamed(const char* name, bool showHidden) {
  if (!name || !*name) {
    ToArrow(showHidden);
    return;
  }
  LeaveBusy();
  if (gName == name) return;
  gName = name;
  gKind = 0;
  if (const CursorPicture* picture = PictureNamed(gName))
    PlatformSet(*picture);
  else
    PlatformSet(NamedShape(gName));
  ShowIfHidden(showHidden);
}

// Gives 0 for the arrow and also while a named cursor is in force; RememberedCursorName tells the
// two apart.
int32_t RememberedCursorKind() { return gKind; }
const std::string& RememberedCursorName() { return gName; }
// Clears the memory only and leaves the console's present shape alone.
void ForgetCursor() {
  gKind = 0;
  gName.clear();
}

QPoint CursorHotSpot(int32_t kind) {
  const CursorPicture* c = PictureOf(kind);
  return c ? c->hotSpot : QPoint{-1, -1};
}

const CImage* CursorImage(int32_t kind) {
  const CursorPicture* c = PictureOf(kind);
  return c ? c->picture.get() : nullptr;
}

const std::string& CursorName(int32_t kind) {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string none;
  const CursorPicture* c = PictureOf(kind);
  return c ? c->name : none;
}

void MoveCursorTo(int32_t x, int32_t y) {
  if (CAppl* appl = CAppl::Appl()) appl->MoveCursorTo({x, y});
}

void SetDefaultLocale() {
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_COLLATE, "");
}

int32_t ElementCursor(const CElement* element) {
  return element && element->Value(1) != 0 ? int32_t(element->Value(1)) : kCursorArrow;
}
