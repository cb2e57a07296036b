#pragma once
// The open document's edit history and object clipboard: the undo ring (one action) and a private
// element table of copied objects. It also holds the structural edits that the edit commands
// share: deleting an object with its link subtree, duplicating the selection (optionally repeating
// each object's last interactive step) and replicating it step by step.
//
// It works on the document it was made for and reaches the window through that document's edit
// services.
#include <cstdint>
#include <memory>

#include "math/CDynArray.h"
#include "editing/CUndoRing.h"

class C3dObject;
class CDeleteUndo;
class CDocumentModel;
class CEditServices;
class CElementTable;
struct CReplicateParams;

// Deletes the object and its link subtree for good (cameras survive, unlinked); a group left with
// one member by the detach is dissolved. The top call (depth 0) has the services, when given,
// rebuild the object lists.
void DeleteObjectTree(C3dObject* object, bool detachFromParent, int32_t depth, CEditServices* services);

class CEditBuffer {
 public:
  static constexpr uint32_t kClipboardRoom = 100;
  static constexpr uint32_t kCopiesGrowth = 4;

  explicit CEditBuffer(CDocumentModel& document);
  // The clipboard with the objects in it, then the ring with its action.
  ~CEditBuffer();
  CEditBuffer(const CEditBuffer&) = delete;
  CEditBuffer& operator=(const CEditBuffer&) = delete;

  CUndoRing& Ring() { return ring_; }
  CElementTable* Clipboard() const { return clipboard_.get(); }

  // The 'undo' command: toggles the last action between undone and done, then has the window
  // redraw, rebuild its lists, announce the change and rebuild the selection.
  int32_t ToggleUndo();

  // Copies the selected objects (each root with its subtree, in world placement) into the
  // clipboard; with cut they also leave the document through one undoable action.
  int32_t Copy(bool cut);
  // New copies of the clipboard's objects, uniquely named and selected, through one undoable
  // action. A paste that fails part-way takes its copies out again.
  int32_t Paste();
  // The 'cler' command: every selected object that is not locked leaves the document with its
  // subtree through one undoable action.
  int32_t DeleteSelection();
  // The same deletion as DeleteObjectTree, undoably: the objects move into the action.
  static void DeleteObjectTree(CDeleteUndo* action, C3dObject* object, bool detachFromParent, int32_t depth,
                               CEditServices* services);
  // Copies of the selected objects (cameras left out), selected afterwards; with the last step
  // each copy repeats its original's last interactive step. A failure removes the copies made.
  int32_t DuplicateSelection(bool withLastStep);
  // n passes of copies of the selection, each pass copying the one before with the step of the
  // parameters; every copy is selected at the end. A failure removes every copy made and gives
  // the selection back.
  int32_t ReplicateSelection(uint32_t count, const CReplicateParams& params);
  // After a duplicate or replicate: one creation action for the selection, pushed.
  int32_t PushCreationOfSelection();
  // The viewing axis of the director camera (third row of its world matrix); null without one.
  const double* DirectorViewAxis() const;

 private:
  CDocumentModel& document_;
  CUndoRing ring_;
  std::unique_ptr<CElementTable> clipboard_;
};
