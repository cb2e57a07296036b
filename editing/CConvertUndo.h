#pragma once
// Undo of a conversion of objects into objects of another kind: a deletion of the replaced
// objects and a creation of their replacements (in the same order), with the links of each
// replaced object handed over to its replacement and back.
#include <cstdint>
#include <memory>

#include "editing/CUndoAction.h"

class CCreateUndo;
class CDeleteUndo;
class CEditServices;
class CElementTable;

class CConvertUndo : public CUndoAction {
 public:
  // Valid when both parts are. The services are the edit services of the document that owns the
  // table (null: none).
  CConvertUndo(CElementTable* documentTable, CEditServices* services, int32_t tag = 0);
  ~CConvertUndo() override;

  CDeleteUndo& Deletion() { return *delete_; }
  CCreateUndo& Creation() { return *create_; }
  int32_t Undo() override;
  int32_t Redo() override;

 private:
  // Each object of table from hands its place (placement and size) to the object at the same
  // index of table to, and with a parent the link too; it also hands over the children, which
  // keep their place in the world.
  int32_t MoveLinks(CElementTable* from, CElementTable* to);

  CEditServices* services_;
  std::unique_ptr<CDeleteUndo> delete_;
  std::unique_ptr<CCreateUndo> create_;
};
