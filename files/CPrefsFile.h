#pragma once
// The preferences file: one raw record of 2772 bytes, little-endian, no header. It is never kept
// in memory between uses: every user opens it, reads the whole record, changes its own fields and
// writes the whole record back. It lives in the user's configuration folder
// ($XDG_CONFIG_HOME/tarnvale3d, else ~/.config/tarnvale3d), since the program's own folder is
// usually not writable. A missing, short, unreadable or senseless file leaves the record all zeros;
// a file that is there but cannot be used (short, unreadable, not a plain file, or holding values
// the program never writes) is never written over, since it may be the user's damaged settings or
// something that is not ours.
#include <array>
#include <cstdint>
#include <string>

class CPrefsFile {
 public:
  static constexpr size_t kRecordBytes = 2772;
  static constexpr const char* kDefaultName = "Tarnvale 3D Prefs";
  // Fields of the record by byte offset; every other byte is 0 in a file the program made.
  enum : size_t {
    kPreviousState = 0,     // word: 1 restores the palettes' arrangement and states at start-up
    kNewObjectsInView = 4,  // word: 1 places new objects in front of the camera
    kImageWithScene = 8,    // word: 1 keeps the rendered picture beside the document
    kSpare75 = 12,          // word: 75 in a new file, never read
    kControlButtons = 16,   // two bytes: the control palette's two-state buttons
    kControlStateBytes = 18,
    kControlStateWords = 20,    // three words
    kAntiAliasingCommand = 32,  // word: 'anti', 'anl0' or 'anl1' (0 for another option)
    kControlMoreWords = 36,     // two words
    kDisplayOptionShown = 44,   // byte
    kDisplayChoices = 45,       // three bytes: the third, second and first choice controls
    kDisplayStateWords = 48,    // two words
    kDisplayFourthControl = 56,
    kDisplayMoreWords = 60,     // three words
    kObjectSteppingMode = 72,   // byte: the time palette steps objects (1) or kinds (0)
    kMovedFlags = 74,           // six bytes, one per palette in the stored order
    kDesktopWide = 80,          // word
    kPalettePositions = 84,     // six pairs of words: left, top
    kCopySky = 132,             // byte: a merge keeps the document's sky and sun
    kAutoKey = 133,             // byte: the clock's auto-key flag
    kSelectionHalfShown = 134,  // byte: the time palette shows its selection half
    kTimeStepChoice = 136,      // word: 1 to 6; 0 leaves the clock's choice
  };

  // Reads the file of that name (a name that is empty or could leave the folder gives the
  // default name).
  explicit CPrefsFile(const std::string& name = kDefaultName);
  virtual ~CPrefsFile() = default;

  bool WasRead() const { return wasRead_; }
  // The file is there but gave no record: writes are refused.
  bool Refused() const { return refused_; }
  // Why a file that is there gave no record, as a result code (0 when it gave one or is missing):
  // no permission, not a plain file, cut short, or values the program never writes.
  int32_t Problem() const { return problem_; }
  // Whether a whole record holds only what the program writes: every byte that no field uses is 0.
  // Text or noise of the full length is no record.
  static bool MakesSense(const std::array<uint8_t, kRecordBytes>& record);
  // Writes the whole record beside a temporary copy and swaps it in, so a failed write keeps
  // the previous file; creates the folder when needed. True on success; false when it failed or
  // was refused.
  bool Write();

  const std::string& Path() const { return path_; }
  std::array<uint8_t, kRecordBytes>& Record() { return record_; }
  int32_t Word(size_t offset) const;
  void SetWord(size_t offset, int32_t value);
  uint8_t Byte(size_t offset) const { return offset < kRecordBytes ? record_[offset] : 0; }
  void SetByte(size_t offset, uint8_t value) {
    if (offset < kRecordBytes) record_[offset] = value;
  }

  // A stored choice held to what its menu or field offers: the word (or byte) at the offset when
  // it lies in first..last, else the fallback, the default of whoever reads it. A damaged record
  // must not reach the program as a choice no menu has.
  int32_t Choice(size_t offset, int32_t first, int32_t last, int32_t fallback) const;
  uint8_t ByteChoice(size_t offset, uint8_t first, uint8_t last, uint8_t fallback) const;

  // The preferences dialog's choices, each held to its two values; a damaged one takes its
  // first-start value.
  bool PreviousState() const { return Choice(kPreviousState, 0, 1, 1) == 1; }
  bool NewObjectsInView() const { return Choice(kNewObjectsInView, 0, 1, 0) == 1; }
  // The saving of "image with scene": a file that was not read counts as on.
  bool ImageWithScene() const { return !wasRead_ || Choice(kImageWithScene, 0, 1, 1) == 1; }
  bool CopySky() const { return ByteChoice(kCopySky, 0, 1, 0) == 1; }

  // The folder the file lives in.
  static std::string Folder();
  // The first-start values: previous state 1, new objects at the world centre, image with scene,
  // 75 at offset 12, every other byte 0.
  static std::array<uint8_t, kRecordBytes> Defaults();
  // The first shut-down: a missing file is made holding the first-start values, in one write.
  // True when the record was there or was written; false when the write failed or the file that
  // is there could not be read (it is left as it is).
  static bool MakeSureExists(const std::string& name = kDefaultName);

 private:
  std::string path_;
  std::array<uint8_t, kRecordBytes> record_{};
  bool wasRead_ = false;
  bool refused_ = false;
  int32_t problem_ = 0;
};
