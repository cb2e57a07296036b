// The chiclets: small buttons shown in a column beside the selection, each a short way to a
// selection command.
#include <array>

#include "app/CElementMessage.h"
#include "docwindow/CDocToolHost.h"
#include "docwindow/CDocWindow.h"
#include "quorl/CElement.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dObject.h"

namespace {

// The column's order of the mask bits; the two land chiclets come last and share one place.
constexpr std::array<uint32_t, 8> kColumnBits = {0x2, 0x20, 0x200, 0x100, 0x1, 0x4, 0x8, 0x10};
constexpr std::array<uint32_t, 2> kLandBits = {0x80, 0x40};
constexpr int32_t kAttrChiclet = 1;
constexpr uint32_t kFamilyBit = 0x20;
// The swatch: columns and rows 3 to 10 of the picture.
constexpr int32_t kSwatchFirst = 3;
constexpr int32_t kSwatchLast = 10;
constexpr uint32_t kColourBits = 0xFFFFFF;

int32_t BitIndex(uint32_t bit) {
  int32_t i = 0;
  while (bit > 1) {
    bit >>= 1;
    ++i;
  }
  return i;
}

}  // namespace

void CDocWindow::HideChiclets() {
  for (CElement* chiclet : chiclets_)
    if (chiclet) chiclet->Hide(false);
}

void CDocWindow::PlaceChiclets(QPoint point, int32_t count, uint32_t mask) {
  HideChiclets();
  if (selection_.Count() == 0) return;
  const CElement* attr = Chiclet(kAttrChiclet);
  const int32_t height = attr ? attr->Location().Height() : 0;
  QPoint at = point;
  if (viewImage_ && at.y + count * height > viewImage_->Height())
    at.y = viewImage_->Height() - count * height;
  auto place = [&](uint32_t bit) {
    CElement* chiclet = Chiclet(BitIndex(bit));
    if (!(mask & bit) || !chiclet) return false;
    if (bit == kFamilyBit) ShowSharedColour(*chiclet);
    const QRect r = chiclet->Location();
    chiclet->SetLocation({at.x, at.y, at.x + r.Width(), at.y + r.Height()}, false);
    chiclet->Show(false);
    return true;
  };
  for (uint32_t bit : kColumnBits)
    if (place(bit)) at.y += Chiclet(BitIndex(bit))->Location().Height() - CDocToolHost::kChicletOverlap;
  for (uint32_t bit : kLandBits) place(bit);
  if (docImage_) docImage_->Invalidated();
}

void CDocWindow::ShowSharedColour(CElement& chiclet) {
  CDynArray<C3dObject*>& selected = model_.Selection();
  bool shared = selected.Count() > 0;
  const uint32_t colour = shared ? selected[0]->WireColor() & kColourBits : 0;
  for (uint32_t i = 1; i < selected.Count() && shared; ++i)
    shared = (selected[i]->WireColor() & kColourBits) == colour;
  // A swatch the real-time view painted into a copy of the picture goes with the copy.
  if (auto* picture = dynamic_cast<CImElement*>(&chiclet)) picture->SetIndex(picture->Index(), false);
  chiclet.SetValue(kSwatchColourValue, double(colour));
  chiclet.SetValue(kSwatchSharedValue, shared ? 1.0 : 0.0);
  chiclet.Invalidated();
}

int32_t CDocWindow::DrawFamilyChiclet(CElement* element, void*, CImage& image) {
  // Without a colour shared by the whole selection the picture's own swatch stays.
  if (!element || element->Value(kSwatchSharedValue) == 0.0) return 0;
  const uint32_t colour = uint32_t(element->Value(kSwatchColourValue)) & kColourBits;
  for (int32_t y = kSwatchFirst; y <= kSwatchLast; ++y)
    for (int32_t x = kSwatchFirst; x <= kSwatchLast; ++x)
      image.SetPixel(x, y, (image.Pixel(x, y) & ~kColourBits) | colour);
  return 0;
}

int32_t CDocWindow::ChicletButtonDown(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  if (!element) return 0;
  const QRect at = element->PhLocation();
  const QPoint local{where.x - at.left, where.y - at.top};
  CElementMessage message(CElementMessage::kUsed, element->Name().c_str(), nullptr, kDocImageName,
                          CElementMessage::kBroadcast);
  message.point1 = message.point2 = local;
  return element->Notification(message.kind, &message);
}

int32_t CDocWindow::ChicletMessage(CElementMessage& message) {
  int32_t index = -1;
  for (int32_t i = 0; i < kChicletCount; ++i)
    if (chiclets_[size_t(i)] && message.NameIs(chiclets_[size_t(i)]->Name().c_str())) index = i;
  if (index >= 0) {
    // A chiclet hidden meanwhile no longer stands for its command.
    if (!chiclets_[size_t(index)]->IsShown()) return 0;
    if (message.NameIs("attr chiclet")) {
      // The editor of that name takes it: the camera editor for one selected camera.
      const bool camera = model_.Selection().Count() == 1 && SelectionHasCamera(true);
      message.elementName = camera ? "edit camera" : "edit objattrs";
      return Root() ? Root()->Notification(message.kind, &message) : 0;
    }
    if (message.NameIs("link chiclet")) return LinkOrTrackDrag(0);
    if (message.NameIs("target chiclet")) return LinkOrTrackDrag(1);
    if (message.NameIs("edit chiclet")) {
      EditSelection();
      return kResultHandled;
    }
    if (message.NameIs("group chiclet")) {
      const int32_t err = GroupSelection();
      return err ? err : kResultHandled;
    }
    if (message.NameIs("ungroup chiclet")) {
      const int32_t err = UngroupSelection();
      return err ? err : kResultHandled;
    }
    if (message.NameIs("land up chiclet") || message.NameIs("land down chiclet"))
      return LandSelection() == 0 ? kResultHandled : kResultOutOfMemory;
    return 0;
  }
  if (!message.NameIs("patch render")) return 0;
  // The part of the patch frame that was pressed: 0 renders the patch afresh, 1 goes on with it.
  const int32_t part = message.point1.x;
  if (part < 0 || part > 1) return kResultHandled;
  displayMode_ |= kRenderDisplay;
  renderState_ |= kRenderRequested;
  if (part == 0) job_.RestartPasses();
  return kResultHandled;
}
