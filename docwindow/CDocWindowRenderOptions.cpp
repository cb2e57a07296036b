// The render options menu: anti-aliasing, partition quality, the render report, the projection
// and the document size presets, and what the palettes read back of them.
#include <array>
#include <optional>

#include "app/CElementMessage.h"
#include "docwindow/AntiAliasingCodes.h"
#include "docwindow/CDocWindow.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/QuorlResults.h"
#include "render/CCameraProjection.h"
#include "render/CRenderSettings.h"

namespace {

// Translates between the option codes of the render menu and the state behind them: the document's
// settings record, the render option bits and the camera flags. SetRenderOption tries a message's
// code against each group in turn and stores the choice, and GetRenderOption rebuilds a group's
// current code from the same state. Neither starts a render; PrepareRender reads the stored values
// when one runs. The position of a code in this table is the partition quality stored in the
// record.
constexpr std::array<FourCC, 3> kPartitionCodes = {MakeFourCC("spop"), MakeFourCC("spo0"),
                                                   MakeFourCC("spo1")};
// The position is part of the command code, res0 plus the index, so reordering the sizes changes
// what each code selects.
constexpr std::array<QPoint, 6> kSizePresets = {QPoint{480, 360}, QPoint{320, 240}, QPoint{640, 480},
                                                QPoint{640, 384}, QPoint{640, 240}, QPoint{768, 512}};
// A camera's projection kind in its second flags word.
constexpr uint32_t kPerspectiveProjection = 0x4000;
// These bits exclude one another, so they are cleared together before one is set.
constexpr uint32_t kPictureKinds =
    CRenderSettings::kSelectionMask | CRenderSettings::kDistancePicture | CRenderSettings::kHeightPicture;
constexpr uint32_t kReportMask = 0xFF;

int32_t IndexOf(const std::array<FourCC, 3>& codes, FourCC code) {
  for (size_t i = 0; i < codes.size(); ++i)
    if (codes[i] == code) return int32_t(i);
  return -1;
}

}  // namespace

int32_t CDocWindow::GetRenderOption(int32_t group) const {
  const DocSettingsRecord& record = settings_.Record();
  const uint32_t options = renderSettings_.options;
  switch (group) {
    case 0:
      return int32_t(AntiAliasCommandCode(record.antiAliasing));
    // The stored quality is checked before it indexes the table; outside 0 to 2 the answer is 0,
    // no code.
    case 1:
      return record.partition >= 0 && record.partition < 3
                 ? int32_t(kPartitionCodes[size_t(record.partition)])
                 : 0;
    case 2:
      return record.report == 0 || record.report == 1 ? record.report : 0;
    case 3: {
      // A special picture kind is reported ahead of the projection, so the panorama flag counts
      // only when none of the three bits is set.
      if (options & CRenderSettings::kSelectionMask) return int32_t(MakeFourCC("mask"));
      if (options & CRenderSettings::kHeightPicture) return int32_t(MakeFourCC("alti"));
      if (options & CRenderSettings::kDistancePicture) return int32_t(MakeFourCC("dist"));
      const C3dBaseCamera* main = Camera(kMainCamera);
      if (main && (main->RenderFlags() & CCameraProjection::kPanorama)) return int32_t(MakeFourCC("360p"));
      return int32_t(MakeFourCC("pers"));
    }
    case 4: {
      // The size preset the document and its render have, when they have one.
      const QPoint document = DocumentSize(), render = RenderSize();
      // Both sizes must equal the same preset: a 640 by 480 document rendered at 320 by 240 has
      // none and gives 0.
      for (size_t i = 0; i < kSizePresets.size(); ++i)
        if (document == kSizePresets[i] && render == kSizePresets[i])
          return int32_t(MakeFourCC("res0") + FourCC(i));
      return 0;
    }
    default:
      return 0;
  }
}

int32_t CDocWindow::SetRenderOption(const CElementMessage& message) {
  const FourCC code = FourCC(message.GetCode());
  DocSettingsRecord& record = settings_.Record();
  uint32_t& options = renderSettings_.options;
  if (const std::optional<AntiAliasing> aa = AntiAliasingOfCode(code)) {
    record.antiAliasing = int32_t(*aa);
    // The pass bit follows the chosen level both ways, so a level without the pass also removes
    // one left by an earlier choice.
    if (RunsAntialiasPass(*aa))
      options |= CRenderSettings::kAntialiasPass;
    else
      options &= ~uint32_t(CRenderSettings::kAntialiasPass);
    return kResultHandled;
  }
  // Index 0 is a valid quality, hence the comparison with -1 excluded rather than a plain truth
  // test.
  if (int32_t quality = IndexOf(kPartitionCodes, code); quality >= 0) {
    record.partition = quality;
    // PrepareRender applies the partition quality only while this bit is set; without it the
    // stored choice would have no effect.
    options |= CRenderSettings::kOwnBspTree;
    return kResultHandled;
  }
  if (code == MakeFourCC("rprt")) {
    record.report = message.Variant() & kReportMask;
    return 0;
  }
  const bool panorama = code == MakeFourCC("360p");
  uint32_t picture = 0;
  if (code == MakeFourCC("mask")) picture = CRenderSettings::kSelectionMask;
  if (code == MakeFourCC("alti")) picture = CRenderSettings::kHeightPicture;
  if (code == MakeFourCC("dist")) picture = CRenderSettings::kDistancePicture;
  if (panorama || picture || code == MakeFourCC("pers")) {
    // The perspective and panorama codes leave picture at 0, so choosing either also ends a mask,
    // height or distance picture.
    options = (options & ~kPictureKinds) | picture;
    // Both cameras get the same projection, which lets GetRenderOption ask the main camera alone.
    // Picking a picture kind returns them to perspective, as panorama is then false.
    for (int32_t view : {int32_t(kMainCamera), int32_t(kDirectorCamera)})
      if (C3dBaseCamera* camera = Camera(view)) {
        camera->SetRenderFlags(CCameraProjection::kPanorama, panorama);
        camera->SetRenderFlags(kPerspectiveProjection, !panorama);
      }
    // The flags have to be set first, since the view projection is brought up to date from the
    // cameras.
    UpdateViewProjection();
    return kResultHandled;
  }
  for (size_t i = 0; i < kSizePresets.size(); ++i)
    if (code == MakeFourCC("res0") + FourCC(i)) {
      // The menu's palette stays under the pointer.
      if (int32_t err =
              SetDocumentSize(kSizePresets[i], kSizePresets[i], PaletteFraming::kFromWhereTheyStand))
        return err;
      Redraw(true);
      return kResultHandled;
    }
  // A code that belongs to no group changes nothing and is answered with 0 instead of
  // kResultHandled.
  return 0;
}
