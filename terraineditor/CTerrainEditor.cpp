#include "terraineditor/CTerrainEditor.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "editors/CEditorPeers.h"
#include "app/ButtonBehaviours.h"
#include "app/CUIController.h"
#include "app/ElementBinding.h"
#include "app/ElementForwarders.h"
#include "docwindow/CDocWindow.h"
#include "app/CenterOnConsole.h"
#include "quorl/CAppl.h"
#include "quorl/CBusyPointer.h"
#include "quorl/CCanvasResources.h"
#include "quorl/CImElement.h"
#include "quorl/CImage.h"
#include "quorl/QuorlResults.h"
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

bool IsElevationOperation(const std::string& name) {
  return name.rfind("elev ", 0) == 0 && name != "elev background" && name != "elev filtering tab" &&
         name != "elev pictures tab";
}

// The preview grids keep their cells in memory; their storage procedure writes and reads them as
// "imge" entries when a spool system stores them.
std::unique_ptr<CIndexedImageGrid> MakeGrid(int32_t width, int32_t height, bool stored) {
  CSgCreation creation;
  CIndexedImageGrid::MakeGridCreation(creation, nullptr, uint32_t(std::max(width, 1)),
                                      uint32_t(std::max(height, 1)));
  std::unique_ptr<CIndexedImageGrid> grid(new CIndexedImageGrid(creation));
  if (grid && !grid->IsGridValid()) grid.reset();
  if (grid && stored) grid->SetStorage(&CIndexedImageGrid::IndexedGridStorageProc);
  return grid;
}

int32_t PreviewImageProc(CElement* element, void*, CImage& image) {
  auto* editor = dynamic_cast<CTerrainEditor*>(element ? element->Canvas() : nullptr);
  CIndexedImageGrid* grid = editor ? editor->Grid2d() : nullptr;
  if (!grid) return kResultOK;
  return grid->DrawToImage(image) ? kResultOK : kResultOutOfMemory;
}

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
  if (!brackets || !ramps || brackets->Count() < 1 || ramps->Count() < kRampCount) return;
  m_brackets = *brackets;
  m_ramps = *ramps;
  m_rangeOn = m_resizeKeys = m_showBrushCircle = true;
  m_keepGradient = m_brushMode = m_colorMapLoaded = false;
  m_panel = 0;
  m_brushRadiusPx = kDefaultBrushRadiusPx;
  m_blendAmount = kDefaultBlendAmount;
  m_colourTable[0] = 0;
  for (int32_t k = 1; k <= 256; ++k) m_colourTable[k] = uint32_t(k % 256) * 0x010101u;
  m_colourTable[257] = 0xFFFFFFu;
  valid_ = true;
}

CTerrainEditor::~CTerrainEditor() {
  if (subscribed_)
    if (CAppl* appl = CAppl::Appl()) appl->RemoveFromHCF(this, &CTerrainEditor::TerrainIdleProc);
  DeleteHeldPictures();
}

CElement* CTerrainEditor::Named(const char* name) const {
  return Root() ? FindSubElement(Root(), name) : nullptr;
}

uint32_t CTerrainEditor::ColourTableEntry(int32_t index) const {
  return index >= 0 && index < kColourTableSize ? m_colourTable[index] : 0;
}

CTimeContext* CTerrainEditor::Clock() const {
  auto* window = dynamic_cast<CDocWindow*>(controller_.DocWindow());
  return window ? &window->Model().Clock() : nullptr;
}

int32_t CTerrainEditor::SetupFromResource(CResourceEnv* env) {
  if (!env || !valid_) return kResultNotValid;
  CBusyPointer busy;
  if (!Root()) {
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
    CenterOnConsole(*this);
  }
  SetRootOptions(RootOptions() | kTakesHeartbeat);
  Root()->SetPointerProc(&CTerrainEditor::BareHover);
  CElement* strip = Named("time controls");
  if (!strip) return kResultNotFound;
  m_timeControls.SetClockSource([this] { return Clock(); });
  m_timeControls.SetEventCallback([this](int32_t command) { return KeyCommand(command); });
  m_timeControls.SetTimeCallback([this](double& seconds, bool) { return EvaluateAtTime(seconds); });
  if (int32_t err = m_timeControls.Setup(this, strip, env, false)) return err;
  if (int32_t err = SetupPanels()) return err;
  if (int32_t err = SetupPreviews()) return err;
  if (int32_t err = SetupControls()) return err;
  CAppl* appl = CAppl::Appl();
  if (!appl) return kResultNotValid;
  appl->RemoveFromHCF(this, &CTerrainEditor::TerrainIdleProc);
  subscribed_ = appl->SubscribeToHCF(this, &CTerrainEditor::TerrainIdleProc);
  if (!subscribed_) return kResultNotValid;
  m_stripImage = std::make_unique<CImage>(kStripWidth, kStripHeight);
  if (!m_stripImage->IsValid()) return kResultNotValid;
  m_clipLow = 0.0;
  m_clipHigh = 1.0;
  m_previewReady = m_edited = false;
  m_colorMapChoice = kGreyColourMap;
  if (int32_t err = LoadColourMap()) return err;
  for (int32_t i = 0; i < m_ramps.Count(); ++i)
    if (CImage* ramp = m_ramps.Image(i)) ramp->DesaturateIVs();
  m_blendMode = 1;
  return kResultOK;
}

int32_t CTerrainEditor::SetupPanels() {
  m_elevationPanel = Named("elevation panel");
  m_filteringPanel = Named("filtering panel");
  m_picturesPanel = Named("pictures panel");
  m_gradientsPanel = Named("gradients panel");
  if (!m_elevationPanel || !m_filteringPanel || !m_picturesPanel || !m_gradientsPanel) return kResultNotFound;
  m_gradientsPanel->Hide(false);
  // Element messages name the panel they come from.
  for (CElement* panel : {m_elevationPanel, m_filteringPanel, m_picturesPanel})
    for (CElement* e : panel->Descendency()) e->SetGroup(panel->Name());
  m_gradients = FindSubElement(m_gradientsPanel, "gradients");
  if (m_gradients) m_gradients->SetButtonDownProc(ForwardEventAsMessage);
  for (CElement* button : m_elevationPanel->Descendency()) {
    const std::string& name = button->Name();
    if (!IsElevationOperation(name)) continue;
    button->SetButtonDownProc(&CTerrainEditor::ElevationButtonPress);
    button->SetPointerProc(&CTerrainEditor::ElevationButtonHover);
    const bool twoSets = name.rfind("elev 2 ", 0) == 0;
    button->SetValue(2, kButtonCursor);
    button->SetValue(3, twoSets ? SecondSetCursor(name) : kButtonCursor);
  }
  m_elevBackground = FindSubElement(m_elevationPanel, "elev background");
  if (!m_elevBackground) return kResultNotFound;
  for (const char* tab : {"elev filtering tab", "elev pictures tab", "elev switch"})
    if (int32_t err = BindSubElement(m_elevationPanel, tab, FlashButtonDown, nullptr, nullptr)) return err;
  for (const char* popup : {"resolution popup", "terrain options", "hf options"})
    if (int32_t err = BindElement(this, popup, ForwardPointAsMessage, nullptr, nullptr)) return err;
  m_levelControl = Named("level control");
  m_bracketArea = Named("bracket area");
  if (!m_levelControl || !m_bracketArea) return kResultNotFound;
  m_levelControl->Hide(false);
  m_bracketArea->SetPointerProc(&CTerrainEditor::BracketHover);
  for (CElement* panel : {m_filteringPanel, m_picturesPanel}) {
    const auto& children = panel->Descendency();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      auto* image = dynamic_cast<CImElement*>(*it);
      if (!image) continue;
      image->SetButtonDownProc(image->PictureCount() > 1 ? PressButtonDown : FlashButtonDown);
    }
  }
  m_filterSrcImage = FindSubElement(m_filteringPanel, "filter src image");
  m_filterDestImage = FindSubElement(m_filteringPanel, "filter dest image");
  if (!m_filterSrcImage || !m_filterDestImage) return kResultNotFound;
  m_filterDestImage->SetButtonDownProc(ForwardEventAsMessage);
  m_filterDestImage->SetImageProc(&CTerrainEditor::DrawFilterPreview);
  m_filterSrcImage->SetButtonDownProc(ForwardEventAsMessage);
  m_filterSrcImage->SetPointerProc(&CTerrainEditor::ElevationButtonHover);
  m_filterSrcImage->SetValue(2, kFilterCursor);
  if (int32_t err =
          BindSubElement(m_filteringPanel, "filter smooth", ForwardEventAsMessage, nullptr, nullptr))
    return err;
  if (int32_t err =
          BindSubElement(m_filteringPanel, "filter options", ForwardPointAsMessage, nullptr, nullptr))
    return err;
  m_imageSrc0 = FindSubElement(m_picturesPanel, "image src0");
  m_imageSrc1 = FindSubElement(m_picturesPanel, "image src1");
  m_imageDest = FindSubElement(m_picturesPanel, "image dest");
  if (!m_imageSrc0 || !m_imageSrc1 || !m_imageDest) return kResultNotFound;
  for (CElement* shown : {m_imageSrc0, m_imageSrc1}) {
    shown->SetButtonDownProc(nullptr);
    shown->SetPointerProc(nullptr);
    shown->SetKeyDownProc(nullptr);
  }
  for (const char* name : {"image dest", "pictures blend"}) {
    CElement* e = FindSubElement(m_picturesPanel, name);
    if (!e) return kResultNotFound;
    e->SetButtonDownProc(ForwardEventAsMessage);
    e->SetPointerProc(&CTerrainEditor::ElevationButtonHover);
    e->SetValue(2, kButtonCursor);
  }
  return BindSubElement(m_picturesPanel, "pictures options", ForwardPointAsMessage, nullptr, nullptr);
}

int32_t CTerrainEditor::SetupPreviews() {
  m_preview2d = Named("2d preview");
  m_preview3d = Named("3d preview");
  if (!m_preview2d || !m_preview3d) return kResultNotFound;
  m_cropItem = FindSubElement(m_preview2d, "crop item");
  if (!m_cropItem) return kResultNotFound;
  m_cropItem->SetButtonDownProc(nullptr);
  m_cropItem->SetPointerProc(nullptr);
  m_cropItem->SetKeyDownProc(nullptr);
  m_cropItem->SetDrawProc(&CTerrainEditor::CropFrameDrawProc);
  m_cropItem->Hide(false);
  const QRect r2 = m_preview2d->Location();
  m_grid2d = MakeGrid(r2.right - r2.left, r2.bottom - r2.top, true);
  if (!m_grid2d) return kResultNotValid;
  m_preview2d->SetValue(2, kPreviewCursor);
  m_preview2d->SetImageProc(&PreviewImageProc);
  m_preview2d->SetButtonDownProc(ForwardEventAsMessage);
  m_preview2d->SetPointerProc(&CTerrainEditor::PreviewHover2D);
  m_rect2d = ToCanvasRect(m_preview2d);
  m_preview3d->Hide(false);
  const QRect r3 = m_preview3d->Location();
  m_grid3d = MakeGrid(r3.right - r3.left, r3.bottom - r3.top, true);
  if (!m_grid3d) return kResultNotValid;
  m_preview3d->SetButtonDownProc(ForwardEventAsMessage);
  m_rect3d = ToCanvasRect(m_preview3d);
  if (auto* picture = dynamic_cast<CImElement*>(m_preview3d); picture && picture->Image())
    m_background3d = std::make_unique<CImage>(*picture->Image());
  else
    m_background3d = std::make_unique<CImage>(int32_t(m_grid3d->Width()), int32_t(m_grid3d->Height()));
  m_image3d = std::make_unique<CImage>(int32_t(m_grid3d->Width()), int32_t(m_grid3d->Height()));
  if (!m_background3d->IsValid() || !m_image3d->IsValid()) return kResultNotValid;
  const QRect rf = m_filterSrcImage->Location();
  m_gridFilter = MakeGrid(rf.right - rf.left, rf.bottom - rf.top, false);
  return m_gridFilter ? kResultOK : kResultNotValid;
}

int32_t CTerrainEditor::SetupControls() {
  m_brushSize = Named("brush size");
  m_brushHard = Named("brush hard");
  m_brushFlow = Named("brush flow");
  m_terrainOptions = Named("terrain options");
  m_brushBehaviorPopup = Named("brush behavior popup");
  m_brushBehaviorText = Named("brush behavior text");
  m_on = Named("on");
  m_off = Named("off");
  m_crop = Named("crop");
  m_fit = Named("fit");
  m_colorMapIcon = Named("color map icon");
  for (CElement* e : {m_brushSize, m_brushHard, m_brushFlow, m_terrainOptions, m_brushBehaviorPopup,
                      m_brushBehaviorText, m_on, m_off, m_crop, m_fit, m_colorMapIcon})
    if (!e) return kResultNotFound;
  SetElementImageIndex(dynamic_cast<CImElement*>(m_brushSize), kBrushSizeIndex, false);
  SetElementImageIndex(dynamic_cast<CImElement*>(m_brushHard), kBrushHardIndex, false);
  SetElementImageIndex(dynamic_cast<CImElement*>(m_brushFlow), kBrushFlowIndex, false);
  m_brushBehaviorPopup->SetButtonDownProc(ForwardPointAsMessage);
  for (CElement* e : {m_on, m_off, m_colorMapIcon}) e->SetButtonDownProc(ForwardEventAsMessage);
  m_crop->SetButtonDownProc(PressButtonDown);
  m_fit->SetButtonDownProc(PressButtonDown);
  SetElementImageIndex(dynamic_cast<CImElement*>(m_off), 1, false);
  SetupBrushAndColourControls();
  return kResultOK;
}

int32_t CTerrainEditor::RangeLow() const {
  return m_rangeOn ? int32_t(std::max(m_clipLow, 0.0) * 65535.0) : 0;
}

int32_t CTerrainEditor::RangeHigh() const {
  return m_rangeOn ? int32_t(std::min(m_clipHigh, 1.0) * 65535.0) : 65535;
}

bool CTerrainEditor::LivePreviewWanted() const {
  const CAppl* appl = CAppl::Appl();
  return m_livePreview || (appl && appl->ControlDown());
}

void CTerrainEditor::DeleteHeldPictures() {
  for (CElement* e : {m_imageSrc0, m_imageSrc1}) {
    if (!e) continue;
    delete reinterpret_cast<CImage*>(e->UserData(1));
    e->SetUserData(1, 0);
  }
}
