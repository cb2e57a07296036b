/*
 * Edits preferences in a byte record held in memory and shows them as lit or dark elements.
 * Loading copies the file's record and reduces the shown choices to 0 or 1; each click changes the
 * copy and then the elements. The file is written only after "ok". One table ties the element
 * names to record fields, and binding, showing and radio clicks all walk it, so a new radio pair
 * needs only its two entries here.
 */
#include "editors/CPrefsDialog.h"

#include <utility>

#include "app/ButtonBehaviours.h"
#include "app/ElementBinding.h"
#include "app/ElementForwarders.h"
#include "app/CenterOnConsole.h"
#include "quorl/CAppl.h"
#include "quorl/CFailedFile.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlResults.h"

namespace {
// The options and the record fields they show. The two of a radio pair share a word: the first
// is on for 1, the second for anything else.
enum class PrefsKind { kRadio, kCheckWord, kCheckByte };
struct PrefsOption {
  const char* name;
  size_t offset;
  PrefsKind kind;
  int32_t value;  // what a radio button stores
};
// Both entries of a radio pair must name the same offset, since that shared word is what makes
// them exclude each other. The stored value matters for radio entries only.
constexpr PrefsOption kPrefsOptions[] = {
    {"prev state", CPrefsFile::kPreviousState, PrefsKind::kRadio, 1},
    {"def state", CPrefsFile::kPreviousState, PrefsKind::kRadio, 0},
    {"objs in view", CPrefsFile::kNewObjectsInView, PrefsKind::kRadio, 1},
    {"objs in world center", CPrefsFile::kNewObjectsInView, PrefsKind::kRadio, 0},
    {"image with scene", CPrefsFile::kImageWithScene, PrefsKind::kCheckWord, 1},
    {"copy sky", CPrefsFile::kCopySky, PrefsKind::kCheckByte, 1},
};

void TellWriteFailed() {
  if (CAppl* appl = CAppl::Appl()) appl->Tell(kResultIOError);
}
}  // namespace

// The copy starts with the default values, so it is a complete record even if no file can be read.
CPrefsDialog::CPrefsDialog(CUICommandFunction& function, CResourceEnv* env, std::string prefsName)
    : CPaletteCanvas(function, env, kCanvasName),
      prefsName_(std::move(prefsName)),
      record_(CPrefsFile::Defaults()) {}

int32_t CPrefsDialog::SetupFromResource(CResourceEnv* env) {
  if (!env) return kResultNotValid;
  // A canvas that already exists is neither built nor centred again; only the bindings are made
  // anew.
  if (!Root()) {
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
    CenterOnConsole(*this);
  }
  if (int32_t err = BindElement(this, "ok button", FlashButtonDown, nullptr, FlashOnReturnKey)) return err;
  if (int32_t err = BindElement(this, "cancel button", FlashButtonDown, nullptr, FlashOnEscapeKey))
    return err;
  for (const PrefsOption& o : kPrefsOptions)
    if (int32_t err = BindElement(this, o.name, ForwardEventAsMessage, nullptr, nullptr)) return err;
  return kResultOK;
}

// The lowest byte comes first, whatever the machine's own order: bytes 1, 2, 0, 0 give 513. The
// offset must leave four bytes inside the record.
int32_t CPrefsDialog::WordAt(size_t offset) const {
  return int32_t(uint32_t(record_[offset]) | (uint32_t(record_[offset + 1]) << 8) |
                 (uint32_t(record_[offset + 2]) << 16) | (uint32_t(record_[offset + 3]) << 24));
}

void CPrefsDialog::SetWordAt(size_t offset, int32_t value) {
  for (size_t i = 0; i < 4; ++i) record_[offset + i] = uint8_t(uint32_t(value) >> (8 * i));
}

int32_t CPrefsDialog::LoadValues() {
  CPrefsFile prefs(prefsName_);
  if (prefs.WasRead()) {
    record_ = prefs.Record();
    // The dialog shows, and writes back, what the program makes of each choice.
    SetWordAt(CPrefsFile::kPreviousState, prefs.PreviousState() ? 1 : 0);
    SetWordAt(CPrefsFile::kNewObjectsInView, prefs.NewObjectsInView() ? 1 : 0);
    SetWordAt(CPrefsFile::kImageWithScene, prefs.ImageWithScene() ? 1 : 0);
    record_[CPrefsFile::kCopySky] = prefs.CopySky() ? 1 : 0;
  }
  ShowValues();
  return 0;
}

// A name that is not found, or an element that is not an image, is passed over silently.
void CPrefsDialog::SetOption(const char* name, bool on) {
  CElement* e = nullptr;
  if (FindByName(name, &e) != 0) return;
  if (auto* im = dynamic_cast<CImElement*>(e)) im->SetImOpacity(on ? 1.0 : 0.0);
}

void CPrefsDialog::ShowValues() {
  for (const PrefsOption& o : kPrefsOptions) {
    switch (o.kind) {
      case PrefsKind::kRadio:
        // Compares "is 1" on both sides, so one button of a pair is lit for any stored word: 0 or
        // 7 lights the second.
        SetOption(o.name, (WordAt(o.offset) == 1) == (o.value == 1));
        break;
      case PrefsKind::kCheckWord:
        SetOption(o.name, WordAt(o.offset) != 0);
        break;
      case PrefsKind::kCheckByte:
        SetOption(o.name, record_[o.offset] != 0);
        break;
    }
  }
}

// Opens the file afresh and replaces its whole record with the copy, so a change made to the file
// since loading is overwritten.
void CPrefsDialog::Save() {
  CPrefsFile prefs(prefsName_);
  // A file kept as it is takes no choices: the user is told which file stops them, and why.
  if (prefs.Refused()) {
    if (CAppl* appl = CAppl::Appl())
      appl->Tell(NoteFailedFile(prefs.Problem(), prefs.Path(), EFileUse::kPreferences));
    return;
  }
  prefs.Record() = record_;
  if (!prefs.Write()) TellWriteFailed();
}

int32_t CPrefsDialog::HandleElementMessage(CElementMessage& message) {
  if (message.kind == CElementMessage::kUsed) {
    // The name alone is not enough: a message from the dialog's own group must not open it again.
    if (message.NameIs(kCanvasName) && !message.GroupIs(kCanvasName)) {
      if (int32_t err = EnsureSetUp()) return err;
      BringUpModal(false);
      return kResultHandled;
    }
    if (!Visible()) return 0;
    if (message.GroupIs(kCanvasName)) {
      if (message.NameIs("ok button")) {
        // The dialog closes before the file is written, so a failure is told after it has gone.
        EndModal();
        Save();
      } else if (message.NameIs("cancel button")) {
        EndModal();
      } else if (message.NameIs("image with scene")) {
        CElement* e = nullptr;
        FindByName("image with scene", &e);
        auto* im = dynamic_cast<CImElement*>(e);
        // The new state comes from what is shown: a dark element turns on and a lit one turns off.
        // The word is then set to match, so that "ok" saves what the user sees.
        const bool on = im && im->ImOpacity() == 0.0;
        SetWordAt(CPrefsFile::kImageWithScene, on ? 1 : 0);
        SetOption("image with scene", on);
      } else if (message.NameIs("copy sky")) {
        record_[CPrefsFile::kCopySky] = record_[CPrefsFile::kCopySky] ? 0 : 1;
        SetOption("copy sky", record_[CPrefsFile::kCopySky] != 0);
      } else {
        for (const PrefsOption& o : kPrefsOptions) {
          if (o.kind != PrefsKind::kRadio || !message.NameIs(o.name)) continue;
          // Writing the shared word and showing everything again lights the clicked button and
          // darkens its partner. Clicking the lit one changes nothing.
          SetWordAt(o.offset, o.value);
          ShowValues();
        }
      }
    }
  }
  // Option and button clicks also go on to the base class, whose answer is returned.
  return CPaletteCanvas::HandleElementMessage(message);
}

void EnsurePrefsFile(const std::string& prefsName) {
  // A file that is there but cannot be used was named at start-up and is left alone.
  if (CPrefsFile(prefsName).Refused()) return;
  if (!CPrefsFile::MakeSureExists(prefsName)) TellWriteFailed();
}
