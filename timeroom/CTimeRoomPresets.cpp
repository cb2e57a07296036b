// The velocity preset strip: the list of stored velocity curves with their small pictures, shown
// eight at a time in the preset slots. A click on a filled slot gives the curve track a copy of
// the preset, a click on an empty slot stores the curve track's curve there, and Option-click
// deletes a user preset. The list is read from the built-in file and the user's file; only the
// user's presets are written back.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/ButtonBehaviours.h"
#include "app/CUIController.h"
#include "docwindow/CEditedDocument.h"
#include "editing/CEaseCurveUndo.h"
#include "files/PresetPaths.h"
#include "files/documents/VelocityPresets.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CEvent.h"
#include "quorl/CImElement.h"
#include "quorl/CImNavigator.h"
#include "quorl/CImage.h"
#include "quorl/CIxText.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CEaseCurve.h"
#include "timeroom/CTimeRoom.h"

namespace {

// Entries of the canvas's preset file texts: the user's file, the built-in file.
constexpr int32_t kUserFileText = 1;
constexpr int32_t kBuiltInFileText = 2;
// The shipped presets live in this folder of the data folder.
constexpr const char* kShippedPresetFolder = "/presets/";
// The picture size of a list reloaded by the button.
constexpr QPoint kReloadPictureSize{28, 20};
// Colours of the curve area the pictures use.
constexpr size_t kPresetBackground = 0, kPresetCurve = 2, kPresetUserMark = 5, kPresetBuiltInMark = 6;
// A segment shorter than this (curve units) is not drawn; a drawn one takes this many steps.
constexpr double kShortestDrawnSegment = 0.15;
constexpr int32_t kSegmentSteps = 10;

uint32_t OpaquePixel(uint32_t rgb) { return 0xFF000000u | rgb; }

// The slot shows the picture, or its own empty look without one.
void ShowInSlot(CImElement* slot, const CImage* picture) {
  if (!slot) return;
  if (picture && picture->IsValid())
    slot->SetImage(*picture);
  else
    slot->SetIndex(0);
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::string CTimeRoom::PresetFileName(int32_t entry) const {
  const CIxText texts(Environment(), kPresetFileTexts);
  const char* name = texts.IsValid() && entry < texts.Count() ? texts.Text(entry) : nullptr;
  return name ? std::string(name) : std::string();
}

std::string CTimeRoom::UserPresetsPath() const {
  const std::string folder = UserPresetFolder();
  const std::string name = PresetFileName(kUserFileText);
  if (folder.empty() || name.empty()) return {};
  return folder + "/" + name;
}

std::string CTimeRoom::BuiltInPresetsPath() const {
  std::string data = controller_ ? controller_->DataFolder() : std::string();
  if (data.empty())
    if (const CEditedDocument* doc = Document()) data = doc->DataFolder();
  const std::string name = PresetFileName(kBuiltInFileText);
  if (data.empty() || name.empty()) return {};
  return data + kShippedPresetFolder + name;
}

int32_t CTimeRoom::SaveVelocityPresets() {
  const std::string path = UserPresetsPath();
  if (path.empty()) return kResultOK;
  if (UserPresetsUnread_ != kResultOK) return UserPresetsUnread_;
  std::vector<CVelocityPreset> user;
  try {
    user.resize(VelocityPresets_.size());
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  for (size_t i = 0; i < VelocityPresets_.size(); ++i) {
    const VelocityPreset& preset = VelocityPresets_[i];
    if (!preset.InUse() || preset.BuiltIn() || !preset.curve) continue;
    CEaseCurve* copy = nullptr;
    if (preset.curve->CopyInto(&copy) != kResultOK) return kResultOutOfMemory;
    user[i].curve.reset(copy);
    user[i].flags = preset.flags;
  }
  return VelocityPresets::SaveUserPresets(user, path);
}

int32_t CTimeRoom::PlacePresetFromFile(std::unique_ptr<CEaseCurve> curve, uint32_t flags, int32_t index,
                                       QPoint pictureSize, bool builtIn) {
  VelocityPreset preset;
  preset.curve = std::move(curve);
  preset.flags = builtIn ? (flags | VelocityPreset::kBuiltIn) : (flags & ~uint32_t(VelocityPreset::kBuiltIn));
  try {
    preset.picture = std::make_unique<CImage>(pictureSize.x, pictureSize.y);
    const size_t at = size_t(index);
    if (builtIn) {
      // Built-in presets are inserted at their index, the list first grown up to it.
      if (VelocityPresets_.size() < at) VelocityPresets_.resize(at);
      if (int32_t err = DrawPresetPicture(preset)) return err;
      VelocityPresets_.insert(VelocityPresets_.begin() + std::ptrdiff_t(at), std::move(preset));
    } else {
      if (VelocityPresets_.size() <= at) VelocityPresets_.resize(at + 1);
      if (int32_t err = DrawPresetPicture(preset)) return err;
      VelocityPresets_[at] = std::move(preset);
    }
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  return kResultOK;
}

int32_t CTimeRoom::LoadBuiltInPresets(int32_t width, int32_t height, bool withFile) {
  if (PresetSlots_.empty()) return kResultNotFound;
  try {
    VelocityPreset line;
    line.flags = VelocityPreset::kInUse | VelocityPreset::kBuiltIn;
    const QRect first = PresetSlots_.front()->Location();
    line.picture = std::make_unique<CImage>(first.right - first.left, first.bottom - first.top);
    if (int32_t err = DrawPresetPicture(line)) return err;
    ShowInSlot(PresetSlots_.front(), line.picture.get());
    VelocityPresets_.push_back(std::move(line));
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  if (!withFile) return kResultOK;
  // Without a data folder the strip holds the straight line. A shipped file that is missing or
  // cannot be read is named to the user, and the program's own built-in presets stand in for it.
  const std::string path = BuiltInPresetsPath();
  if (path.empty()) return kResultOK;
  std::vector<CVelocityPreset> read;
  int32_t result =
      FileExists(path) ? VelocityPresets::LoadPresets(path, true, read) : int32_t(kResultFileNotFound);
  if (result != kResultOK) {
    UntoldPresetFailures_.push_back({result, path, EFileUse::kRead});
    result = VelocityPresets::BuiltInPresets(read);
  }
  for (size_t i = 0; i < read.size(); ++i)
    if (read[i].curve)
      if (int32_t err =
              PlacePresetFromFile(std::move(read[i].curve), read[i].flags, int32_t(i), {width, height}, true))
        return err;
  return result;
}

int32_t CTimeRoom::LoadVelocityPresets(QPoint pictureSize) {
  for (CImElement* slot : PresetSlots_) ShowInSlot(slot, nullptr);
  for (VelocityPreset& preset : VelocityPresets_) preset.Clear();
  VelocityPresets_.clear();
  UntoldPresetFailures_.clear();
  const int32_t builtIn = LoadBuiltInPresets(pictureSize.x, pictureSize.y, true);
  // Only a room without slots or without memory cannot go on; a damaged file keeps what was read.
  if (builtIn == kResultNotFound || builtIn == kResultOutOfMemory) return builtIn;
  const std::string path = UserPresetsPath();
  UserPresetsUnread_ = kResultOK;
  if (FileExists(path)) {
    std::vector<CVelocityPreset> read;
    // What was read is shown; the file itself stays as it is when it could not be read whole.
    UserPresetsUnread_ = VelocityPresets::LoadPresets(path, false, read);
    // Such a file is never written over, so what is made in the room now is not kept: said so.
    if (UserPresetsUnread_ != kResultOK)
      UntoldPresetFailures_.push_back({UserPresetsUnread_, path, EFileUse::kReadPresetsNotKept});
    for (size_t i = 0; i < read.size(); ++i)
      if (read[i].curve)
        if (int32_t err =
                PlacePresetFromFile(std::move(read[i].curve), read[i].flags, int32_t(i), pictureSize, false);
            err == kResultOutOfMemory)
          return err;
  }
  try {
    // One empty record, so that a curve can always be stored.
    if (std::all_of(VelocityPresets_.begin(), VelocityPresets_.end(),
                    [](const VelocityPreset& p) { return p.InUse(); }))
      VelocityPresets_.emplace_back();
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  return kResultOK;
}

void CTimeRoom::TellPresetFailures() {
  std::vector<CFailedFile> failures;
  failures.swap(UntoldPresetFailures_);
  CAppl* appl = CAppl::Appl();
  if (!appl) return;
  for (const CFailedFile& failed : failures) {
    if (failed.use == EFileUse::kReadPresetsNotKept) UserPresetsUnreadTold_ = true;
    appl->Tell(NoteFailedFile(failed.error, failed.path, failed.use));
  }
}

int32_t CTimeRoom::DrawPresetPicture(VelocityPreset& preset) {
  CImage* picture = preset.picture.get();
  if (!picture || !picture->IsValid()) return kResultOutOfMemory;
  const int32_t w = picture->Width(), h = picture->Height();
  const uint32_t mark = OpaquePixel(CurveColors_[preset.BuiltIn() ? kPresetBuiltInMark : kPresetUserMark]);
  picture->SetIVs(OpaquePixel(CurveColors_[kPresetBackground]));
  CImNavigator navigator(*picture);
  LinePen_.image = &navigator;
  LinePen_.pixelsPerRow = uint32_t(navigator.RowBytes()) / 4;
  LinePen_.colour = OpaquePixel(CurveColors_[kPresetCurve]);
  if (!preset.curve) {
    // The straight line inside the pen's margin (a line to the picture's very edge is not
    // drawn), with its two ends marked.
    LinePen_.DrawLineAA(1.0f, float(h - 2), float(w - 2), 1.0f);
    LinePen_.image = nullptr;
    picture->SetPixel(1, h - 2, mark);
    picture->SetPixel(w - 2, 1, mark);
    return kResultOK;
  }
  CEaseCurve& curve = *preset.curve;
  curve.ForgetSegment();
  const auto place = [w, h](double x, double y) {
    return CEaseVec{float(std::clamp(x * w, 1.0, double(w - 2))),
                    float(std::clamp((1.0 - y) * h, 1.0, double(h - 2)))};
  };
  if (curve.Count() > 0) {
    CEaseVec at = place(curve.Point(0).x, curve.Point(0).y);
    QPoint remembered{int32_t(at.x), int32_t(at.y + 0.5f)};
    for (int32_t i = 0; i + 1 < curve.Count(); ++i) {
      curve.SetSegment(i);
      const CEasePoint& from = curve.Point(i);
      const CEaseVec& end = curve.ControlPoint(3);
      if (std::hypot(double(end.x) - from.x, double(end.y) - from.y) < kShortestDrawnSegment) continue;
      for (int32_t step = 1; step <= kSegmentSteps; ++step) {
        CEaseVec v{};
        curve.EvalSegment(step == kSegmentSteps ? 1.0 : step / double(kSegmentSteps), v);
        const CEaseVec next = place(v.x, v.y);
        LinePen_.DrawLineAA(at.x, at.y, next.x, next.y);
        at = next;
      }
      picture->SetPixel(remembered.x, remembered.y, mark);
      remembered = {int32_t(std::lround(at.x)), int32_t(std::lround(at.y))};
    }
    picture->SetPixel(remembered.x, remembered.y, mark);
  }
  LinePen_.image = nullptr;
  return kResultOK;
}

void CTimeRoom::ShowPresetSlots() {
  const int32_t count = int32_t(VelocityPresets_.size());
  const int32_t slots = int32_t(PresetSlots_.size());
  if (slots == 0) return;
  // A list longer than the strip wraps over its records; a shorter one over the slots, the
  // indices past its end shown empty.
  const int32_t period = count > slots ? count : slots;
  for (int32_t j = 0; j < slots; ++j) {
    const int32_t index = ((FirstPresetSlot_ + j) % period + period) % period;
    const VelocityPreset* preset = index < count ? &VelocityPresets_[size_t(index)] : nullptr;
    CImElement* slot = PresetSlots_[size_t(j)];
    ShowInSlot(slot, preset && preset->InUse() ? preset->picture.get() : nullptr);
    slot->SetUserData(0, index);
  }
}

void CTimeRoom::AdvancePresetSlots() {
  const int32_t count = int32_t(VelocityPresets_.size());
  const int32_t slots = int32_t(PresetSlots_.size());
  const int32_t period = count > slots ? count : slots;
  if (period == 0) return;
  FirstPresetSlot_ = ((FirstPresetSlot_ + 1) % period + period) % period;
  ShowPresetSlots();
}

int32_t CTimeRoom::ShowPresetsInSlots() {
  AdvancePresetSlots();
  return kResultOK;
}

int32_t CTimeRoom::ScrollPresetStrip(int32_t mode) {
  if (mode == kPresetOption) {
    // The whole list again, the user's presets included: the room writes the user's file from
    // this list when it closes.
    if (int32_t err = LoadVelocityPresets(kReloadPictureSize)) return err;
    FirstPresetSlot_ = -1;
    TellPresetFailures();
  }
  CImElement* button = FindImage(TopControls_, "velocity preset");
  // The button is the strip's only picture of itself: it comes back as it was, not hidden.
  const double opacity = button ? button->ImOpacity() : 1.0;
  if (button) button->SetImOpacity(1.0);
  CConsole* console = Console();
  for (;;) {
    AdvancePresetSlots();
    UpdateIfVisible();
    const uint32_t start = QuorlClock::Ticks();
    bool held = ButtonStillHeld(console);
    while (held && QuorlClock::Ticks() - start < kRepeatTicks) held = ButtonStillHeld(console);
    if (!held) break;
  }
  if (button) button->SetImOpacity(opacity);
  return kResultOK;
}

int32_t CTimeRoom::ApplyPreset(const VelocityPreset& preset) {
  if (!CurveRow_ || !CurveRow_->track) return kResultOK;
  CAnimTrack& track = *CurveRow_->track;
  // The curve given is one undo step of its own: Ctrl+Z takes it back, not an older edit.
  auto undo = std::make_unique<CEaseCurveUndo>(CurveRow_->element, track.Parameter());
  if (preset.curve) {
    CEaseCurve* copy = nullptr;
    if (preset.curve->CopyInto(&copy) != kResultOK) return kResultOutOfMemory;
    track.SetEaseCurve(copy, true);
    CurveOfRow_ = copy;
  } else {
    track.DeleteEaseCurve();
    CurveOfRow_ = nullptr;
  }
  undo->CaptureAfter();
  MarkDocumentChanged();
  if (CEditedDocument* document = Document())
    if (int32_t err = document->PushUndo(std::move(undo))) return err;
  CurveView_.Reset();
  ShowCurrentTimeInSmpte();
  if (int32_t err = PlaceArrowsAndScroll(kFollowNone)) return err;
  if (int32_t err = RefreshPreview(true, false)) return err;
  DrawCurveArea();
  if (CurveArea_) CurveArea_->Invalidated();
  return kResultOK;
}

int32_t CTimeRoom::DeletePreset(CImElement* slot, int32_t index) {
  if (VelocityPresets_[size_t(index)].BuiltIn()) return kResultOK;
  ShowInSlot(slot, nullptr);
  const int32_t count = int32_t(VelocityPresets_.size());
  int32_t unused = count;
  for (int32_t k = 0; k < count; ++k)
    if (k != index && !VelocityPresets_[size_t(k)].InUse()) {
      unused = k;
      break;
    }
  VelocityPresets_[size_t(index)].Clear();
  if (count <= int32_t(PresetSlots_.size())) return kResultOK;
  // The list keeps one empty record: the other empty one goes, and the strip stays where it was.
  if (unused < count) VelocityPresets_.erase(VelocityPresets_.begin() + unused);
  if ((index >= FirstPresetSlot_ && unused < index) || (index < FirstPresetSlot_ && unused > index))
    --FirstPresetSlot_;
  FirstPresetSlot_ = std::clamp(FirstPresetSlot_, 0, std::max(int32_t(VelocityPresets_.size()) - 1, 0));
  ShowPresetSlots();
  return kResultOK;
}

int32_t CTimeRoom::StorePreset(CImElement* slot, int32_t index) {
  // The straight line is index 0 already: a track without a curve stores nothing.
  if (!CurveOfRow_) return kResultOK;
  try {
    if (VelocityPresets_.size() <= size_t(index)) VelocityPresets_.resize(size_t(index) + 1);
    VelocityPreset& preset = VelocityPresets_[size_t(index)];
    preset.Clear();
    CEaseCurve* copy = nullptr;
    if (CurveOfRow_->CopyInto(&copy) != kResultOK) return kResultOutOfMemory;
    preset.curve.reset(copy);
    if (!preset.picture) {
      const QRect r = slot->Location();
      preset.picture = std::make_unique<CImage>(r.right - r.left, r.bottom - r.top);
    }
    preset.flags &= ~uint32_t(VelocityPreset::kBuiltIn);
    if (int32_t err = DrawPresetPicture(preset)) return err;
    ShowInSlot(slot, preset.picture.get());
    slot->SetUserData(0, index);
    preset.flags |= VelocityPreset::kInUse;
    const bool full = std::all_of(VelocityPresets_.begin(), VelocityPresets_.end(),
                                  [](const VelocityPreset& p) { return p.InUse(); });
    if (VelocityPresets_.size() >= PresetSlots_.size() && full) {
      const int32_t inserted = int32_t(PresetSlots_.back()->UserData(0)) + 1;
      const auto at = std::min(size_t(std::max(inserted, 0)), VelocityPresets_.size());
      VelocityPresets_.emplace(VelocityPresets_.begin() + std::ptrdiff_t(at));
      if (PresetSlots_.front()->UserData(0) >= inserted)
        FirstPresetSlot_ = (FirstPresetSlot_ + 1) % int32_t(VelocityPresets_.size());
      ShowPresetSlots();
    }
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  return kResultOK;
}

int32_t CTimeRoom::PressPresetSlot(CElement* element, bool remove) {
  auto* slot = dynamic_cast<CImElement*>(element);
  if (!slot) return kResultOK;
  const int32_t index = int32_t(slot->UserData(0));
  if (index < 0 || index >= VelocityPresets::kMaxSlots) return kResultOK;
  if (size_t(index) < VelocityPresets_.size() && VelocityPresets_[size_t(index)].InUse())
    return remove ? DeletePreset(slot, index) : ApplyPreset(VelocityPresets_[size_t(index)]);
  return StorePreset(slot, index);
}

int32_t CTimeRoom::PresetSlotButtonDown(CElement* element, CElement** out, QPoint, const CEvent& event) {
  if (out) *out = element;
  CTimeRoom* room = Of(element);
  if (!room) return kResultHandled;
  const bool option = (event.modifiers & kModOption) != 0 || CAppl::AltHeld();
  const int32_t result = room->PressPresetSlot(element, option);
  return result == kResultOK ? kResultHandled : result;
}
