/*
 * Builds the terrain editor's canvas and connects its named elements to their procedures. The
 * constructor loads the picture sets and defaults and sets valid_, without which SetupFromResource
 * refuses to run. SetupFromResource then loads the canvas, sets up the time controls, panels,
 * previews and controls in that order, subscribes the idle procedure and loads the colour map,
 * stopping at the first error. The element pointers, preview grids and clip range gathered on the
 * way are shared state for the editor's other methods.
 */
#include "terraineditor/CTerrainEditor.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "editors/CEditorPeers.h"
#include "app/ButtonBehaviours.h"
#include "app/CShellPeers.h"
#include "app/CUIController.h"
#include "app/ElementBinding.h"
#include "app/ElementForwarders.h"
#include "docwindow/CEditedDocument.h"
#include "app/CenterOnConsole.h"
#include "app/Cursors.h"
#include "quorl/CAppl.h"
#include "quorl/CBusyPointer.h"
#include "quorl/CCanvasResources.h"
#include "quorl/CImElement.h"
#include "quorl/CImage.h"
#include "quorl/QuorlResults.h"
#include "scene/CDocumentModel.h"
#include "terrain/C3dHeightField.h"
#include "terraineditor/CIndexedImageGrid.h"

namespace {

constexpr const char* kBracketsList = "brackets";
constexpr const char* kRampsList = "ramps";
// Cursors of the elevation buttons (first and second set), the filter and pictures images and
// the 2D preview.
constexpr int32_t kButtonCursor = 112, kEdgeCursor = 124, kFilterCursor = 107, kPreviewCursor = 118;
constexpr int32_t kRampCount = 9;
constexpr int32_t kStripWidth = 12, kStripHeight = 258;
// The slider pictures shown after set-up: size, hardness, flow.
constexpr int32_t kBrushSizeIndex = 2, kBrushHardIndex = 9, kBrushFlowIndex = 5;

// The second-set cursor of the "elev 2" buttons whose second operation works on the edges.
int32_t SecondSetCursor(const std::string& name) {
  static constexpr const char* kEdgeOperations[] = {
      "elev 2 dampen/raise edges", "elev 2 posterize/cross ridge", "elev 2 sawtooth/cross ridge2",
      "elev 2 subcontours/bubble ridge"};
  for (const char* edge : kEdgeOperations)
    if (name == edge) return kEdgeCursor;
  return kButtonCursor;
}

// rfind with position 0 tests just the start of the name, and the space keeps out names such as
// "elevation panel". "elev switch" passes too, so SetupPanels gives it the operation procedures
// first and binds it to FlashButtonDown afterwards.
bool IsElevationOperation(const std::string& name) {
  return name.rfind("elev ", 0) == 0 && name != "elev background" && name != "elev filtering tab" &&
         name != "elev pictures tab";
}

// The preview grids keep their cells in memory; their storage procedure writes and reads them as
// "imge" entries when a spool system stores them.
std::unique_ptr<CIndexedImageGrid> MakeGrid(int32_t width, int32_t height, bool stored) {
  // An element with no width or height still gets a grid of at least 1 x 1. A grid that fails its
  // validity check comes back as null, so callers need one test.
  CSgCreation creation;
  CIndexedImageGrid::MakeGridCreation(creation, nullptr, uint32_t(std::max(width, 1)),
                                      uint32_t(std::max(height, 1)));
  std::unique_ptr<CIndexedImageGrid> grid(new CIndexedImageGrid(creation));
  if (grid && !grid->IsGridValid()) grid.reset();
  if (grid && stored) grid->SetStorage(&CIndexedImageGrid::IndexedGridStorageProc);
  return grid;
}

// Paints through DrawToImage, so the preview uses palette entries as soon as they are set,
// committed or not. Having no editor or grid is no error; the image is left as it was.
int32_t PreviewImageProc(CElement* element, void*, CImage& image) {
  auto* editor = dynamic_cast<CTerrainEditor*>(element ? element->Canvas() : nullptr);
  CIndexedImageGrid* grid = editor ? editor->Grid2d() : nullptr;
  if (!grid) return kResultOK;
  return grid->DrawToImage(image) ? kResultOK : kResultOutOfMemory;
}

// The two records order their edges differently: QRect starts with left, CiRect with top.
CiRect ToCanvasRect(const CElement* element) {
  const QRect r = element->PhLocation();
  return CiRect{r.top, r.left, r.bottom, r.right};
}

}  // namespace

CTerrainEditor::CTerrainEditor(CUICommandFunction& function, CResourceEnv* env, CUIController& controller,
                               CEditorPeers& peers)
    : CPaletteCanvas(function, env, kCanvasName), controller_(controller), peers_(peers) {
  if (!env) return;
  CCanvasResources resources;
  if (resources.ReadFrom(*env) != 0) return;
  const CIxImage* brackets = resources.PictureSet(kBracketsList);
  const CIxImage* ramps = resources.PictureSet(kRampsList);
  // Nine ramps and one bracket are the least the editor accepts. An early return here skips the
  // line that sets valid_, and SetupFromResource then answers kResultNotValid.
  if (!brackets || !ramps || brackets->Count() < 1 || ramps->Count() < kRampCount) return;
  // The members take copies because the pointers come from resources, a local that ends with this
  // constructor.
  brackets_ = *brackets;
  ramps_ = *ramps;
  rangeOn_ = resizeKeys_ = showBrushCircle_ = true;
  keepGradient_ = brushMode_ = colorMapLoaded_ = false;
  panel_ = 0;
  brushRadiusPx_ = kDefaultBrushRadiusPx;
  blendAmount_ = kDefaultBlendAmount;
  // Entry 0 is black and entries 1 to 255 are the greys 0x010101 to 0xFFFFFF. The remainder turns
  // 256 back into black, and 257 is white.
  colourTable_[0] = 0;
  for (int32_t k = 1; k <= 256; ++k) colourTable_[k] = uint32_t(k % 256) * 0x010101u;
  colourTable_[257] = 0xFFFFFFu;
  valid_ = true;
}

CTerrainEditor::~CTerrainEditor() {
  // The application must stop calling TerrainIdleProc on this object before it goes. This also
  // covers a setup that failed after subscribing.
  if (subscribed_)
    if (CAppl* appl = CAppl::Appl()) appl->RemoveFromHCF(this, &CTerrainEditor::TerrainIdleProc);
  DeleteHeldPictures();
}

// Returns null both before the canvas is loaded and when the name is missing, so the setup methods
// test each element they depend on.
CElement* CTerrainEditor::Named(const char* name) const {
  return Root() ? FindSubElement(Root(), name) : nullptr;
}

// An index outside the table gives 0, which cannot be told apart from a black entry.
uint32_t CTerrainEditor::ColourTableEntry(int32_t index) const {
  return index >= 0 && index < kColourTableSize ? colourTable_[index] : 0;
}

// The window is looked up on each call and no clock is stored, so the answer follows the
// controller's current document. It is null when there is none.
CTimeContext* CTerrainEditor::Clock() const {
  auto* window = CEditedDocument::Of(controller_);
  return window ? &window->Model().Clock() : nullptr;
}

int32_t CTerrainEditor::SetupFromResource(CResourceEnv* env) {
  if (!env || !valid_) return kResultNotValid;
  CBusyPointer busy;
  // A second call on a loaded canvas skips loading and centring but repeats the rest of the setup.
  if (!Root()) {
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
    CenterOnConsole(*this);
  }
  SetRootOptions(RootOptions() | kTakesHeartbeat);
  Root()->SetPointerProc(&CTerrainEditor::BareHover);
  CElement* strip = Named("time controls");
  if (!strip) return kResultNotFound;
  // The callbacks are set before Setup so that they are in place while it runs. They capture this,
  // which holds as long as timeControls_ does not outlive the editor.
  timeControls_.SetClockSource([this] { return Clock(); });
  timeControls_.SetEventCallback([this](int32_t command) { return KeyCommand(command); });
  timeControls_.SetTimeCallback([this](double& seconds, bool) { return EvaluateAtTime(seconds); });
  // The strip moves the document's time: on closing, the main time palette shows it again.
  timeControls_.SetTimePaletteSync([this] {
    if (CShellPeers* peers = controller_.Peers()) peers->SyncTimePalette();
  });
  if (int32_t err = timeControls_.Setup(this, strip, env, false)) return err;
  // The panels must come before the previews: SetupPreviews takes the size of filterSrcImage_,
  // which SetupPanels finds.
  if (int32_t err = SetupPanels()) return err;
  if (int32_t err = SetupPreviews()) return err;
  if (int32_t err = SetupControls()) return err;
  CAppl* appl = CAppl::Appl();
  if (!appl) return kResultNotValid;
  // Removing first keeps a repeated setup from leaving the idle procedure subscribed twice.
  appl->RemoveFromHCF(this, &CTerrainEditor::TerrainIdleProc);
  subscribed_ = appl->SubscribeToHCF(this, &CTerrainEditor::TerrainIdleProc);
  if (!subscribed_) return kResultNotValid;
  stripImage_ = std::make_unique<CImage>(kStripWidth, kStripHeight);
  if (!stripImage_->IsValid()) return kResultNotValid;
  // The clip limits are fractions of the height range, so 0 and 1 leave the full range; RangeLow
  // and RangeHigh turn them into sample values.
  clipLow_ = 0.0;
  clipHigh_ = 1.0;
  previewReady_ = edited_ = false;
  colorMapChoice_ = kGreyColourMap;
  if (int32_t err = LoadColourMap()) return err;
  for (int32_t i = 0; i < ramps_.Count(); ++i)
    if (CImage* ramp = ramps_.Image(i)) ramp->DesaturateIVs();
  blendMode_ = 1;
  return kResultOK;
}

int32_t CTerrainEditor::SetupPanels() {
  elevationPanel_ = Named("elevation panel");
  filteringPanel_ = Named("filtering panel");
  picturesPanel_ = Named("pictures panel");
  gradientsPanel_ = Named("gradients panel");
  if (!elevationPanel_ || !filteringPanel_ || !picturesPanel_ || !gradientsPanel_) return kResultNotFound;
  gradientsPanel_->Hide(false);
  // Element messages name the panel they come from.
  for (CElement* panel : {elevationPanel_, filteringPanel_, picturesPanel_})
    for (CElement* e : panel->Descendency()) e->SetGroup(panel->Name());
  // The gradients element is optional: unlike the four panels, its absence does not stop the
  // setup.
  gradients_ = FindSubElement(gradientsPanel_, "gradients");
  if (gradients_) gradients_->SetButtonDownProc(ForwardEventAsMessage);
  for (CElement* button : elevationPanel_->Descendency()) {
    const std::string& name = button->Name();
    if (!IsElevationOperation(name)) continue;
    button->SetButtonDownProc(&CTerrainEditor::ElevationButtonPress);
    button->SetPointerProc(&CTerrainEditor::ElevationButtonHover);
    const bool twoSets = name.rfind("elev 2 ", 0) == 0;
    // Values 2 and 3 hold the cursors for the first and second set of operations. A button whose
    // name does not start with "elev 2 " gets the same cursor in both.
    button->SetValue(2, kButtonCursor);
    button->SetValue(3, twoSets ? SecondSetCursor(name) : kButtonCursor);
  }
  elevBackground_ = FindSubElement(elevationPanel_, "elev background");
  if (!elevBackground_) return kResultNotFound;
  for (const char* tab : {"elev filtering tab", "elev pictures tab", "elev switch"})
    if (int32_t err = BindSubElement(elevationPanel_, tab, FlashButtonDown, nullptr, nullptr)) return err;
  for (const char* popup : {"resolution popup", "terrain options", "hf options"})
    if (int32_t err = BindElement(this, popup, ForwardPointAsMessage, nullptr, nullptr)) return err;
  levelControl_ = Named("level control");
  bracketArea_ = Named("bracket area");
  if (!levelControl_ || !bracketArea_) return kResultNotFound;
  levelControl_->Hide(false);
  bracketArea_->SetPointerProc(&CTerrainEditor::BracketHover);
  // This pass gives the pictures in both panels a general press procedure, chosen by whether they
  // have more than one picture. It has to run before the bindings below, which replace it for
  // particular elements.
  for (CElement* panel : {filteringPanel_, picturesPanel_}) {
    const auto& children = panel->Descendency();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      auto* image = dynamic_cast<CImElement*>(*it);
      if (!image) continue;
      image->SetButtonDownProc(image->PictureCount() > 1 ? PressButtonDown : FlashButtonDown);
    }
  }
  filterSrcImage_ = FindSubElement(filteringPanel_, "filter src image");
  filterDestImage_ = FindSubElement(filteringPanel_, "filter dest image");
  if (!filterSrcImage_ || !filterDestImage_) return kResultNotFound;
  filterDestImage_->SetButtonDownProc(ForwardEventAsMessage);
  filterDestImage_->SetImageProc(&CTerrainEditor::DrawFilterPreview);
  filterSrcImage_->SetButtonDownProc(ForwardEventAsMessage);
  filterSrcImage_->SetPointerProc(&CTerrainEditor::ElevationButtonHover);
  filterSrcImage_->SetValue(2, kFilterCursor);
  if (int32_t err = BindSubElement(filteringPanel_, "filter smooth", ForwardEventAsMessage, nullptr, nullptr))
    return err;
  if (int32_t err =
          BindSubElement(filteringPanel_, "filter options", ForwardPointAsMessage, nullptr, nullptr))
    return err;
  imageSrc0_ = FindSubElement(picturesPanel_, "image src0");
  imageSrc1_ = FindSubElement(picturesPanel_, "image src1");
  imageDest_ = FindSubElement(picturesPanel_, "image dest");
  if (!imageSrc0_ || !imageSrc1_ || !imageDest_) return kResultNotFound;
  // The two source pictures are for display, so the press procedure the general pass may have
  // given them is taken away again.
  for (CElement* shown : {imageSrc0_, imageSrc1_}) {
    shown->SetButtonDownProc(nullptr);
    shown->SetPointerProc(nullptr);
    shown->SetKeyDownProc(nullptr);
  }
  for (const char* name : {"image dest", "pictures blend"}) {
    CElement* e = FindSubElement(picturesPanel_, name);
    if (!e) return kResultNotFound;
    e->SetButtonDownProc(ForwardEventAsMessage);
    e->SetPointerProc(&CTerrainEditor::ElevationButtonHover);
    e->SetValue(2, kButtonCursor);
  }
  // The last binding's result is the result of the whole method, so a failure here stops
  // SetupFromResource as well.
  return BindSubElement(picturesPanel_, "pictures options", ForwardPointAsMessage, nullptr, nullptr);
}

int32_t CTerrainEditor::SetupPreviews() {
  preview2d_ = Named("2d preview");
  preview3d_ = Named("3d preview");
  if (!preview2d_ || !preview3d_) return kResultNotFound;
  cropItem_ = FindSubElement(preview2d_, "crop item");
  if (!cropItem_) return kResultNotFound;
  // The crop frame lies inside the 2D preview; its own input procedures are cleared and it keeps
  // just a draw procedure.
  cropItem_->SetButtonDownProc(nullptr);
  cropItem_->SetPointerProc(nullptr);
  cropItem_->SetKeyDownProc(nullptr);
  cropItem_->SetDrawProc(&CTerrainEditor::CropFrameDrawProc);
  cropItem_->Hide(false);
  const QRect r2 = preview2d_->Location();
  // The grid gets one cell per unit of the element's size, which suits DrawToImage, as that paints
  // cells to pixels one to one.
  grid2d_ = MakeGrid(r2.right - r2.left, r2.bottom - r2.top, true);
  if (!grid2d_) return kResultNotValid;
  preview2d_->SetValue(2, kPreviewCursor);
  preview2d_->SetImageProc(&PreviewImageProc);
  preview2d_->SetButtonDownProc(ForwardEventAsMessage);
  preview2d_->SetPointerProc(&CTerrainEditor::PreviewHover2D);
  rect2d_ = ToCanvasRect(preview2d_);
  preview3d_->Hide(false);
  const QRect r3 = preview3d_->Location();
  grid3d_ = MakeGrid(r3.right - r3.left, r3.bottom - r3.top, true);
  if (!grid3d_) return kResultNotValid;
  preview3d_->SetButtonDownProc(ForwardEventAsMessage);
  // The help line says what the drags do, which go on changing the view while the button is held.
  preview3d_->SetPointerProc(&CTerrainEditor::ElevationButtonHover);
  preview3d_->SetValue(2, kCursorArrow);
  rect3d_ = ToCanvasRect(preview3d_);
  // If the element carries its own picture, the background is a separate CImage made from it;
  // otherwise it is a new image of the grid's size. The validity test below covers both cases.
  if (auto* picture = dynamic_cast<CImElement*>(preview3d_); picture && picture->Image())
    background3d_ = std::make_unique<CImage>(*picture->Image());
  else
    background3d_ = std::make_unique<CImage>(int32_t(grid3d_->Width()), int32_t(grid3d_->Height()));
  image3d_ = std::make_unique<CImage>(int32_t(grid3d_->Width()), int32_t(grid3d_->Height()));
  if (!background3d_->IsValid() || !image3d_->IsValid()) return kResultNotValid;
  // This grid is made without the storage procedure, unlike the other two. Its size comes from an
  // element found in SetupPanels.
  const QRect rf = filterSrcImage_->Location();
  gridFilter_ = MakeGrid(rf.right - rf.left, rf.bottom - rf.top, false);
  return gridFilter_ ? kResultOK : kResultNotValid;
}

int32_t CTerrainEditor::SetupControls() {
  brushSize_ = Named("brush size");
  brushHard_ = Named("brush hard");
  brushFlow_ = Named("brush flow");
  terrainOptions_ = Named("terrain options");
  brushBehaviorPopup_ = Named("brush behavior popup");
  brushBehaviorText_ = Named("brush behavior text");
  on_ = Named("on");
  off_ = Named("off");
  crop_ = Named("crop");
  fit_ = Named("fit");
  colorMapIcon_ = Named("color map icon");
  // The names are looked up first and tested together, so no element below is touched unless all
  // eleven exist.
  for (CElement* e : {brushSize_, brushHard_, brushFlow_, terrainOptions_, brushBehaviorPopup_,
                      brushBehaviorText_, on_, off_, crop_, fit_, colorMapIcon_})
    if (!e) return kResultNotFound;
  SetElementImageIndex(dynamic_cast<CImElement*>(brushSize_), kBrushSizeIndex, false);
  SetElementImageIndex(dynamic_cast<CImElement*>(brushHard_), kBrushHardIndex, false);
  SetElementImageIndex(dynamic_cast<CImElement*>(brushFlow_), kBrushFlowIndex, false);
  brushBehaviorPopup_->SetButtonDownProc(ForwardPointAsMessage);
  for (CElement* e : {on_, off_, colorMapIcon_}) e->SetButtonDownProc(ForwardEventAsMessage);
  // The help line tells how the strip is chosen (a sideways drag) and when the render shows it.
  colorMapIcon_->SetPointerProc(&CTerrainEditor::ElevationButtonHover);
  colorMapIcon_->SetValue(2, kButtonCursor);
  crop_->SetButtonDownProc(PressButtonDown);
  fit_->SetButtonDownProc(PressButtonDown);
  SetElementImageIndex(dynamic_cast<CImElement*>(off_), 1, false);
  // Comes last because the elements it may rely on have been found and checked by now.
  SetupBrushAndColourControls();
  return kResultOK;
}

// A side of 0 means that there is no preview copy yet.
int32_t CTerrainEditor::PreviewSide() const { return previewCopy_ ? previewCopy_->Side() : 0; }

// The fraction is scaled to 16-bit samples and truncated: 0.25 gives 16383. A negative limit
// counts as 0, and with the range off the low end is 0.
int32_t CTerrainEditor::RangeLow() const { return rangeOn_ ? int32_t(std::max(clipLow_, 0.0) * 65535.0) : 0; }

// Mirrors RangeLow at the top: a limit above 1 counts as 1, and 0.5 gives 32767. Neither method
// checks that low lies below high.
int32_t CTerrainEditor::RangeHigh() const {
  return rangeOn_ ? int32_t(std::min(clipHigh_, 1.0) * 65535.0) : 65535;
}

// Holding Control turns the live preview on for as long as the key is down, without changing
// livePreview_. With no application object the flag alone decides.
bool CTerrainEditor::LivePreviewWanted() const {
  const CAppl* appl = CAppl::Appl();
  return livePreview_ || (appl && appl->ControlDown());
}

// User data slot 1 of each source picture owns a CImage, kept there as an integer. Clearing the
// slot after the delete means that a second call deletes null, which does nothing. The elements
// may be missing if setup stopped early, and the destructor calls this regardless.
void CTerrainEditor::DeleteHeldPictures() {
  for (CElement* e : {imageSrc0_, imageSrc1_}) {
    if (!e) continue;
    delete reinterpret_cast<CImage*>(e->UserData(1));
    e->SetUserData(1, 0);
  }
}
