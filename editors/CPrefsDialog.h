#pragma once
// The preferences dialog: how the program starts, where new objects go, whether a saved scene
// keeps its rendered picture beside it and whether a new document keeps the sky. It edits a copy
// of the whole preferences record (fields it does not show are written back as they were read);
// "ok" writes the copy into the preferences file, "cancel" leaves the file alone.
#include <array>
#include <cstdint>
#include <string>

#include "app/CPaletteCanvas.h"
#include "files/CPrefsFile.h"

class CPrefsDialog : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "Preferences";

  // `prefsName` is the preferences file's name (the shell's).
  CPrefsDialog(CUICommandFunction& function, CResourceEnv* env, std::string prefsName);

  // Builds the canvas in the middle of the console and binds the buttons and the six options.
  int32_t SetupFromResource(CResourceEnv* env) override;
  // Reads the file into the copy when it can be read (else the copy stays as it was) and shows
  // the copy; 0.
  int32_t LoadValues();
  // The options, "ok" and "cancel"; a "Preferences" request from elsewhere brings it up.
  int32_t HandleElementMessage(CElementMessage& message) override;

  const std::array<uint8_t, CPrefsFile::kRecordBytes>& Record() const { return record_; }

 private:
  int32_t WordAt(size_t offset) const;
  void SetWordAt(size_t offset, int32_t value);
  // Every option's opacity from the copy.
  void ShowValues();
  void SetOption(const char* name, bool on);
  // "ok": the copy into the file; a write that fails or is refused is told.
  void Save();

  std::string prefsName_;
  std::array<uint8_t, CPrefsFile::kRecordBytes> record_;
};

// The shell's call at shut-down: a missing preferences file is made with the first-start values;
// a write that fails or is refused is told.
void EnsurePrefsFile(const std::string& prefsName);
