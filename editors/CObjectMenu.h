#pragma once
// A dialog's popup of the scene's objects: a menu resource's fixed items followed by the objects'
// names, built on the first popup after the dialog opens and dropped when it closes, so that each
// opening lists the objects of that moment. Item 1 stands for no object, item 2 changes nothing.
#include <cstdint>
#include <memory>

#include "app/CMenuTable.h"

class C3dObject;

class CObjectMenu {
 public:
  enum : int32_t { kNoObjectItem = 1, kNoChangeItem = 2 };
  // The flags of an object's item: checkable, and the bit the stored object items carry beside it.
  static constexpr uint16_t kObjectItemFlags = CMenuItem::kCheckable | 0x8;
  // What a popup gave: nothing changes, no object, a fixed item of the dialog, or an object.
  enum class Choice : int32_t { kNoChange = 0, kNoObject, kFixed, kObject };
  struct Pick {
    Choice choice = Choice::kNoChange;
    int32_t item = 0;  // the chosen item, 1-based
    C3dObject* object = nullptr;
  };

  // Menu resource `number`; items 3 to `lastFixedItem` are the dialog's own fixed items.
  explicit CObjectMenu(int32_t number, int32_t lastFixedItem = kNoChangeItem)
      : number_(number), lastFixedItem_(lastFixedItem) {}

  int32_t Number() const { return number_; }
  int32_t LastFixedItem() const { return lastFixedItem_; }
  CMenuTable* Table() const { return table_.get(); }
  void SetTable(std::unique_ptr<CMenuTable> table) { table_ = std::move(table); }
  // Whether a choice was made since the dialog opened (the popup then checks the current one).
  bool ChoiceMade() const { return choiceMade_; }
  void SetChoiceMade(bool made) { choiceMade_ = made; }
  // The dialog closed: the menu goes and the next opening starts without a choice.
  void Drop() {
    table_.reset();
    choiceMade_ = false;
  }

 private:
  int32_t number_;
  int32_t lastFixedItem_;
  std::unique_ptr<CMenuTable> table_;
  bool choiceMade_ = false;
};
