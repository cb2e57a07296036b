#pragma once
// A list of pictures, each entry holding one use of its picture. The open document's pictures
// live in the one shared list, which exists from the texture classes' start-up to their
// shut-down and is replaced when a document is opened; texture presets keep lists of their own.
// In documents and preset files a picture is one entry ("C3dCImage", resource id, name): a
// 16-byte head (byte-order word 1, version 1, width, height) and the pixels, row by row.
#include <cstdint>
#include <utility>
#include <vector>

#include "math/CDynArray.h"

class C3dCImage;
class CResourceEnv;
class CSpoolSys;

class C3dCImageList {
 public:
  static constexpr const char* kEntryType = "C3dCImage";
  static constexpr uint32_t kEntryHeadSize = 16;
  static constexpr int32_t kMaxSide = 16384;  // larger pictures are not read
  static constexpr uint32_t kGrowth = 32;

  // The shared list; null before start-up and after shut-down.
  static C3dCImageList* Shared();
  // A new empty shared list in place of the current one (which is deleted); 9, and no shared
  // list, when it cannot be made.
  static int32_t CreateShared();
  // Drops the shared list's use of every picture (a picture still shown by a texture lives on),
  // then deletes the list.
  static void DeleteShared();
  // Another empty list; 9 when it cannot be made.
  static int32_t Create(C3dCImageList*& out);

  // Document opening: the shared list is set aside and a new one takes its place; the opening's
  // pictures load into the new one. Finishing keeps the new list (its pictures get their own
  // identities as ids again) or, when the opening failed, restores the old one.
  static int32_t BeginReplacingShared();
  static void FinishReplacingShared(bool opened);

  // A read of one file into the list (an open, a merge, a preset): while it lasts, a picture of
  // that file is found only among the pictures this read loaded from it, by the id the file gives
  // it, and each picture loaded takes a fresh id at once. Ids are small numbers per file, so a
  // picture already in the list may carry the very id another file gives a different picture.
  class FileRead {
   public:
    FileRead(C3dCImageList* list, const CSpoolSys* file);
    ~FileRead();
    FileRead(const FileRead&) = delete;
    FileRead& operator=(const FileRead&) = delete;

   private:
    C3dCImageList* list_;
  };

  C3dCImageList();
  ~C3dCImageList();  // drops the list's use of every picture
  C3dCImageList(const C3dCImageList&) = delete;
  C3dCImageList& operator=(const C3dCImageList&) = delete;

  bool IsValid() const { return pictures_.IsValid(); }
  int32_t Count() const { return int32_t(pictures_.Count()); }
  C3dCImage* At(int32_t i) const { return pictures_[uint32_t(i)]; }
  // The first picture whose resource id is `id`; null when none.
  C3dCImage* FindById(int32_t id) const;
  // The picture that the file's entry `id` stands for: the one a read of that file going on
  // loaded from the entry. Null when there is none yet, or no read of that file goes on: a
  // stored id never names a picture that came from elsewhere.
  C3dCImage* FindForFile(const CSpoolSys* file, int32_t id) const;

  // Appends the picture with one use, then gives every picture its own identity as id; 9 when
  // the list cannot grow (the picture then gets no use from it).
  int32_t AddImage(C3dCImage* picture);
  // A new picture of that size appended with one use; 9 (out null) when it cannot be made.
  int32_t NewImage(C3dCImage*& out, int32_t width, int32_t height);
  // Removes the picture and drops the list's use of it; 6 when it is not in the list.
  int32_t ReleaseImage(C3dCImage* picture);
  // Loads the entry ("C3dCImage", id) into a new picture appended with one use; the picture's
  // resource id becomes `id` (during a read of that file: a fresh one, the entry remembered). 2 for an entry
  // not in the expected layout, 9 out of memory, or the file's error (6 when there is no such entry).
  int32_t LoadImage(CSpoolSys* system, int32_t id);
  // Writes the picture as the entry ("C3dCImage", its resource id, its name); an entry of that
  // id that exists already counts as stored. 0, 9, or the file's error.
  static int32_t StoreImage(CResourceEnv* environment, const C3dCImage& picture);
  // Gives every picture a non-zero random id that no "C3dCImage" entry of the file uses.
  void AssignImageIds(CResourceEnv* environment);

 private:
  CDynArray<C3dCImage*> pictures_;
  const CSpoolSys* readFile_ = nullptr;                       // the file a read is loading, if any
  std::vector<std::pair<int32_t, C3dCImage*>> readPictures_;  // its entries' ids and pictures
};
