#pragma once
// How palettes, dialogs and editors set up their elements: binding the button-down, pointer and
// key-down procedures of a named element, and setting the pictures and texts elements show.
#include <cstdint>
#include <string>

#include "quorl/CElement.h"

class CHoCanvas;
class CImElement;
class CTxElement;

// The user-data slots of an element that canvases of different folders read: the picture that
// CopyUserDataImage shows, and the edit field a text element carries (TextEditFocus.h).
enum ElementUserSlot : int32_t {
  kImageSlot = 0,
  kEditFieldSlot = 3,
};

// Each binds the three procedures of one named element (a null procedure clears that one): 0, or
// 6 when no descendant of the canvas's root (or of `parent`) has that name.
int32_t BindElement(CHoCanvas* canvas, const std::string& name, CElEventProc buttonDown, CElEventProc pointer,
                    CElEventProc keyDown);
int32_t FindAndBindElement(CHoCanvas* canvas, const std::string& name, CElement** out,
                           CElEventProc buttonDown, CElEventProc pointer, CElEventProc keyDown);
int32_t BindSubElement(CElement* parent, const std::string& name, CElEventProc buttonDown,
                       CElEventProc pointer, CElEventProc keyDown);
int32_t FindAndBindSubElement(CElement* parent, const std::string& name, CElement** out,
                              CElEventProc buttonDown, CElEventProc pointer, CElEventProc keyDown);
// The first descendant of `parent` (depth first, in order) with that name, or null.
CElement* FindSubElement(const CElement* parent, const std::string& name);

void SetElementImage(CImElement* element, const CImage& image, bool redraw);
void SetElementImageIndex(CImElement* element, int32_t index, bool redraw);
// Alignment 0 left, 1 centred, 2 right; negative leaves it as it is.
void SetElementText(CTxElement* element, const std::string& text, bool invalidate, int32_t alignment);
// Our text elements always keep their own copy, so this is SetElementText.
void SetElementLocalText(CTxElement* element, const std::string& text, bool invalidate, int32_t alignment);
// Shows text `index` of the element's own text list in place of its own string.
void SetElementTextIndex(CTxElement* element, int32_t index, bool invalidate, int32_t alignment);
void AlignElementText(CTxElement* element, int32_t alignment);
