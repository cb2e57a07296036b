// Construction, display options, destination and background of the wireframe view.
#include "docwindow/CWireframeView.h"

#include "quorl/CImage.h"

bool CWireframeView::previousDrawingInteractive_ = false;

CWireframeView::CWireframeView(CEditBuffer* editBuffer) : editBuffer_(editBuffer) {
  // Identity matrices and zero vectors give the accessors defined values until SetupCamera and a
  // drawing fill them in.
  selectionFrame_.SetIdentity();
  currentWorldToCamera_.SetIdentity();
  cameraWorldToCamera_.SetIdentity();
  cameraToWorld_.SetIdentity();
  right_ = up_ = forward_ = position_ = eye_ = C3dVector(0.0);
  currentPosition_ = currentForward_ = C3dVector(0.0);
  SetLinePen(&pen_);
  ResetDisplayOptions();
}

CWireframeView::~CWireframeView() = default;

void CWireframeView::ResetDisplayOptions() {
  SetPenColor(kDefaultWireColor);
  shadowColor_ = kDefaultShadowColor;
  backgroundColor_ = kDefaultBackgroundColor;
  pen_.dashMask = 0;
  antialiased_ = true;
  perspective_ = true;
  shadows_ = true;
  hideUnderground_ = true;
  depthCue_ = true;
  SetPreviewDrawing(false);
  shadowPass_ = false;
  depthCueStrength_ = kDefaultDepthCueStrength;
  SetDetails(kFullDetail, kSelectedDetail, kInteractiveDetail);
}

// PreviewDrawing reads back only the overlay flag, so the two base flags must change together
// here.
void CWireframeView::SetPreviewDrawing(bool on) {
  SetNoOverlay(on);
  SetDrawsHandles(!on);
}

void CWireframeView::SetDetails(int32_t full, int32_t selected, int32_t interactive) {
  fullDetail_ = full;
  selectedDetail_ = selected;
  interactiveDetail_ = interactive;
}

void CWireframeView::SetLinkLine(int32_t startX, int32_t startY, int32_t endX, int32_t endY) {
  linkStart_[0] = startX;
  linkStart_[1] = startY;
  linkEnd_[0] = endX;
  linkEnd_[1] = endY;
}

void CWireframeView::SetDestination(CImage* picture) {
  if (!picture || !picture->IsValid()) return;
  // Only the pointer is kept, so the picture must live as long as the view draws into it; passing
  // null does not release it.
  destination_ = picture;
  BindDestination();
}

void CWireframeView::BindDestination() {
  navigator_ = CImNavigator(*destination_);
  // Pointer and size are remembered for DestinationReady to compare on later drawings.
  // destination_ must be set and valid by now.
  boundPixels_ = destination_->Pixels();
  width_ = destination_->Width();
  height_ = destination_->Height();
  halfWidth_ = float(width_) * 0.5f;
  halfHeight_ = float(height_) * 0.5f;
  pen_.image = &navigator_;
  // Row bytes become 32-bit pixels: 2560 bytes are 640 pixels.
  pen_.pixelsPerRow = uint32_t(navigator_.RowBytes()) / 4;
}

bool CWireframeView::DestinationReady() {
  if (!destination_) return false;
  // A picture resized since SetDestination has moved its pixels: follow it rather than draw
  // through a stale row pointer.
  if (destination_->Pixels() != boundPixels_ || destination_->Width() != width_ ||
      destination_->Height() != height_) {
    // A picture found to have become invalid is let go of, by the pen too, and the answer stays
    // false until SetDestination binds another.
    if (!destination_->IsValid()) {
      destination_ = nullptr;
      pen_.image = nullptr;
      return false;
    }
    BindDestination();
  }
  return true;
}

void CWireframeView::FillBackground() {
  if (!DestinationReady()) return;
  for (int32_t y = 0; y < height_; ++y) {
    uint32_t* row = navigator_.PixelRow(y);
    for (int32_t x = 0; x < width_; ++x) row[x] = backgroundColor_;
  }
}

void CWireframeView::ClearBackground() {
  if (plainBackground_) {
    FillBackground();
    return;
  }
  // With no usable background picture the destination keeps its old pixels.
  if (!DestinationReady() || !backgroundImage_ || !backgroundImage_->IsValid()) return;
  const CImage& tile = *backgroundImage_;
  const int32_t tileWidth = tile.Width(), tileHeight = tile.Height();
  for (int32_t y = 0; y < height_; ++y) {
    uint32_t* row = navigator_.PixelRow(y);
    // Remainders repeat the tile: with one of 64 by 64, pixel (130, 70) takes column 2 of row 6.
    // The offset relies on the tile's rows lying packed, tileWidth pixels apart.
    const uint32_t* source = tile.Pixels() + size_t(y % tileHeight) * size_t(tileWidth);
    for (int32_t x = 0; x < width_; ++x) row[x] = source[x % tileWidth];
  }
}

void CWireframeView::SetBackgroundImage(const CImage* image) {
  if (!image || !image->IsValid()) return;
  auto copy = std::make_unique<CImage>();
  // The copy is finished and checked before it replaces the old picture, so a failure leaves the
  // background as it was.
  if (copy->CopyIVs(*image) != 0 || !copy->IsValid()) return;
  copy->SetActiveArea(copy->Bounds());
  backgroundImage_ = std::move(copy);
  // Switches ClearBackground to tiling; SetPlainBackground(true) brings the plain colour back and
  // keeps the copy.
  plainBackground_ = false;
}
