#pragma once
// Set-up by table: a canvas lists the elements it binds in a constant array of ElementRow<Owner>,
// a row each, and one call finds them in order under one element, binds their procedures and keeps
// them in the owner's members. A row reads
//   {"ok", PressButtonDown, nullptr, PressOnReturnKey, &CMyDialog::ok_}
// (name, button-down, pointer and key-down procedures, member, group, flags). The build's binding
// check reads the first text of each row of such an array as an element name.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

#include "quorl/CElement.h"
#include "quorl/QuorlResults.h"

class CImElement;
class CTxElement;

// A row's options.
enum ElementRowFlags : uint8_t {
  kRowOptional = 1,  // a missing element is passed over and its member left null
  kRowFindOnly = 2,  // the element is found and kept; its procedures stay as they are
  kRowUnlit = 4,     // a button lit only while pressed or hovered: its picture starts see-through
};

// Finds the row's element under `root`, binds its three procedures unless kRowFindOnly, sets its
// group and its look: 0, or kResultNotFound when it is missing. `found` gets the element or null.
int32_t FindAndBindRow(CElement* root, const char* name, CElEventProc press, CElEventProc hover,
                       CElEventProc key, const char* group, uint8_t flags, CElement** found);
// The element as a picture or a text element, or null when it is of another kind.
CImElement* AsImageElement(CElement* element);
CTxElement* AsTextElement(CElement* element);

// Where a row's element goes: nowhere, or a member of the owner typed as a plain, a picture or a
// text element.
template <class Owner>
class ElementSlot {
 public:
  constexpr ElementSlot() = default;
  constexpr ElementSlot(CElement* Owner::*member) : element_(member) {}
  constexpr ElementSlot(CImElement* Owner::*member) : image_(member) {}
  constexpr ElementSlot(CTxElement* Owner::*member) : text_(member) {}

  // Keeps `e` in the member: kResultNotValid when it is not of the member's kind (the member is
  // then null).
  int32_t Store(Owner& owner, CElement* e) const {
    if (element_) owner.*element_ = e;
    if (image_) {
      owner.*image_ = AsImageElement(e);
      if (e && !(owner.*image_)) return kResultNotValid;
    }
    if (text_) {
      owner.*text_ = AsTextElement(e);
      if (e && !(owner.*text_)) return kResultNotValid;
    }
    return kResultOK;
  }

 private:
  CElement* Owner::*element_ = nullptr;
  CImElement* Owner::*image_ = nullptr;
  CTxElement* Owner::*text_ = nullptr;
};

template <class Owner>
struct ElementRow {
  const char* name = nullptr;
  CElEventProc press = nullptr;
  CElEventProc hover = nullptr;
  CElEventProc key = nullptr;
  ElementSlot<Owner> into = {};
  const char* group = nullptr;  // the group its messages come in; its own when null
  uint8_t flags = 0;
};

// One row: 0 or its error (see FindAndBindRow and ElementSlot::Store).
template <class Owner>
int32_t BindElementRow(Owner& owner, CElement* root, const ElementRow<Owner>& row,
                       CElement** found = nullptr) {
  CElement* e = nullptr;
  const int32_t err = FindAndBindRow(root, row.name, row.press, row.hover, row.key, row.group, row.flags, &e);
  if (found) *found = e;
  if (err) return err;
  return row.into.Store(owner, e);
}

// Binds the rows in order and stops at the first error, which it returns.
template <class Owner>
int32_t BindElementTable(Owner& owner, CElement* root, std::span<const ElementRow<Owner>> rows) {
  for (const ElementRow<Owner>& row : rows)
    if (int32_t err = BindElementRow(owner, root, row)) return err;
  return kResultOK;
}

// Rows whose elements are pictures kept side by side: element i of `into` is row i's, and each must
// be a picture (else kResultNotValid).
template <class Owner, size_t N>
int32_t BindImageArray(Owner& owner, CElement* root, const ElementRow<Owner> (&rows)[N],
                       std::array<CImElement*, N>& into) {
  for (size_t i = 0; i < N; ++i) {
    CElement* found = nullptr;
    if (int32_t err = BindElementRow(owner, root, rows[i], &found)) return err;
    into[i] = AsImageElement(found);
    if (!into[i]) return kResultNotValid;
  }
  return kResultOK;
}

// Pictures numbered in their names ("memory dot %d": `format` takes the number, counted from
// `first`), each bound as `row` says but for its name: element i of `into` is number first + i.
// Each must be a picture (else kResultNotValid); with an optional row a missing one stays null.
template <class Owner, size_t N>
int32_t BindNumberedImages(Owner& owner, CElement* root, const char* format, int32_t first,
                           ElementRow<Owner> row, std::array<CImElement*, N>& into) {
  for (size_t i = 0; i < N; ++i) {
    char name[48];
    std::snprintf(name, sizeof name, format, int(first + int32_t(i)));
    row.name = name;
    CElement* found = nullptr;
    if (int32_t err = BindElementRow(owner, root, row, &found)) return err;
    into[i] = AsImageElement(found);
    if (!into[i] && (found || !(row.flags & kRowOptional))) return kResultNotValid;
  }
  return kResultOK;
}
