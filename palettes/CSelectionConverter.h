#pragma once
// The edit palette's conversion of the selection: every selected object (a group through its
// members) becomes an object of the chosen kind, made in the palette's conversion table and moved
// into the document afterwards, undone in one step and selected.
#include <cstdint>
#include <memory>

class CConvertUndo;
class CEditedDocument;
class CElementTable;

class CSelectionConverter {
 public:
  static constexpr uint32_t kTableRoom = 100;
  static constexpr uint32_t kMadeGrowth = 32;

  CSelectionConverter();
  ~CSelectionConverter();
  CSelectionConverter(const CSelectionConverter&) = delete;
  CSelectionConverter& operator=(const CSelectionConverter&) = delete;

  // A "convert to ..." name of the convert list, with Alt held or not. 0; 0 with nothing done
  // for another name; 9 when the undo cannot be made; or the first converter error, after what
  // was converted up to then joined the document, selected, through the undo.
  int32_t ConvertSelection(CEditedDocument& window, const char* name, bool alt);

  // Empty between conversions; null before the first.
  CElementTable* ConversionTable() const { return table_.get(); }
  // The undo being filled; null between conversions.
  CConvertUndo* PendingUndo() const { return pending_.get(); }

 private:
  std::unique_ptr<CElementTable> table_;
  std::unique_ptr<CConvertUndo> pending_;
};
