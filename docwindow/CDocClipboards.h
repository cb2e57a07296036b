#pragma once
// The document's matrix and material clipboards: 'cpma' copies the first selected object's
// placement and 'pama' gives it to every selected object; 'cpmt' copies the first selected
// object's material and 'pamt' gives it to every selected object. Each paste is one undo step.
// (The objects' own clipboard is the edit buffer's.)
#include <cstdint>
#include <memory>

#include "docwindow/CMatrixClipboard.h"

class C3dBaseMaterial;
class C3dObject;
class CDocumentModel;
class CUndoAction;

class CDocClipboards {
 public:
  // What the clipboards ask of the document window.
  class Host {
   public:
    // Puts an action on the undo ring: 0, or out of memory (the action freed) when refused.
    virtual int32_t PushUndo(std::unique_ptr<CUndoAction> action) = 0;
    // What a material paste gives before any material was copied.
    virtual C3dBaseMaterial* CurrentMaterial() const = 0;
    virtual void ObjInfoChanged(int32_t how) = 0;

   protected:
    ~Host() = default;
  };

  CDocClipboards(CDocumentModel& model, Host& host) : model_(model), host_(host) {}
  ~CDocClipboards();
  CDocClipboards(const CDocClipboards&) = delete;
  CDocClipboards& operator=(const CDocClipboards&) = delete;

  // 'cpma': 0.
  int32_t CopyMatrix();
  // 'pama': 0, or out of memory.
  int32_t PasteMatrix();
  // 'cpmt': 26, or the copy's error.
  int32_t CopyMaterial();
  // 'pamt': 26, or the first object's error (what was pasted before it stays undoable).
  int32_t PasteMaterial();
  // A new document's window takes the old one's clipboards (the old one keeps its matrix).
  void TakeFrom(CDocClipboards& old);

  const CMatrixClipboard& Matrix() const { return matrix_; }
  // Null before a material was copied; the clipboard holds one use of it.
  C3dBaseMaterial* Material() const { return material_; }

 private:
  // The material into the object's own, or into each member of a group; 26 for an object that
  // is not valid (or no material: a beep).
  int32_t PasteMaterialInto(C3dObject* object, C3dBaseMaterial* material, CUndoAction* action);

  CDocumentModel& model_;
  Host& host_;
  CMatrixClipboard matrix_;
  C3dBaseMaterial* material_ = nullptr;
};
