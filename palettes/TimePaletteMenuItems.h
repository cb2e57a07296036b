#pragma once
// Menu items the time palette's key buttons and selection tools build from document objects: the
// separator they share, object items sorted so that "Sphere 2" comes before "Sphere 10", and the
// check that an element picked from a menu is still one of the document's.
#include <cstdint>
#include <vector>

#include "app/CMenuItem.h"
#include "quorl/QuorlTypes.h"

class C3dElement;
class C3dObject;
class CEditedDocument;

// The code of a separator item.
inline constexpr FourCC kSeparatorCode = MakeFourCC("sepr");

// An empty item with the separator flag and the code 'sepr'.
CMenuItem SeparatorItem();

// The objects in the order of their menu texts (names cut to an item's 31 characters).
void SortByMenuText(std::vector<C3dObject*>& objects);

// An item with the object's name and the code given.
CMenuItem ObjectItem(const C3dObject& object, intptr_t code);

// Whether the element is valid and still held by the document's element table.
bool ElementInDocument(CEditedDocument& doc, const C3dElement* element);
