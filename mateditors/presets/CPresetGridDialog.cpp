/*
 * Sets up a preset dialog and keeps it current between user actions. MakeCategory has to run
 * before SetupFromResource, because binding fails without a grid. Set-up then loads the canvas,
 * binds the elements, builds the preview scene, lets the derived kind prepare itself, makes the
 * two edit fields and last subscribes the heartbeat. From then on each heartbeat does one job: the
 * kind's own preview, a slice of the pending render, or the cursor over the text fields. The
 * category holds which preset is shown and whether its texts were edited; the grid and the text
 * methods work from that shared state.
 */
#include "mateditors/presets/CPresetGridDialog.h"

#include <algorithm>

#include "app/ButtonBehaviours.h"
#include "app/CUIController.h"
#include "app/ElementBinding.h"
#include "app/ElementForwarders.h"
#include "editors/CAddPresetDialog.h"
#include "editors/CDeletePresetDialog.h"
#include "editors/CEditorPeers.h"
#include "files/PresetPaths.h"
#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/presets/CPresetGrid.h"
#include "mateditors/presets/PresetDescriptionText.h"
#include "mateditors/presets/PresetKind.h"
#include "mateditors/presets/PresetNameFields.h"
#include "mateditors/presets/PresetPreview.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"

CPresetGridDialog::CPresetGridDialog(CUICommandFunction& function, CResourceEnv* env, const char* canvasName,
                                     CUIController* ui, CEditorPeers* peers, bool multiLineName)
    : CPaletteCanvas(function, env, canvasName),
      canvasName_(canvasName),
      ui_(ui),
      peers_(peers),
      multiLineName_(multiLineName) {}

// The heartbeat entry carries a raw pointer to this dialog, so it is removed before any member
// goes. The application object may already be gone at that point, hence the test.
CPresetGridDialog::~CPresetGridDialog() {
  if (subscribed_)
    if (CAppl* appl = CAppl::Appl()) appl->RemoveFromHCF(this, &CPresetGridDialog::HeartbeatProc);
  if (category_) category_->CloseCategory();
  fields_.DeleteAll();
}

// The grid keeps a reference to the category, so the category is made first. It is also declared
// before the grid in the class, so it outlives the grid on destruction.
void CPresetGridDialog::MakeCategory(const std::string& shippedFolder) {
  category_ = std::make_unique<CPresetCategory>(*this, shippedFolder, UserPresetFolder());
  grid_ = std::make_unique<CPresetGrid>(*category_);
  grid_->SetMissingPreviewHandler([this](int32_t well) { MissingWellPreview(well); });
}

// The static element callbacks find their dialog through this. The answer is null for a null
// element or one whose canvas is not a preset dialog, so callers test it.
CPresetGridDialog* CPresetGridDialog::Of(const CElement* element) {
  return element ? dynamic_cast<CPresetGridDialog*>(element->Canvas()) : nullptr;
}

// The preview pictures are drawn opaque, whatever alpha the renderers leave in them.
int32_t CPresetGridDialog::CopyOpaquePicture(CElement* element, void* unused, CImage& image) {
  if (int32_t err = CopyUserDataImage(element, unused, image)) return err;
  image.SetIVsA(0xFF);
  return 0;
}

int32_t CPresetGridDialog::SetupFromResource(CResourceEnv* env) {
  if (!env) return 13;
  // A canvas that already has its root is not loaded again; the binding below still runs.
  if (!Root())
    if (int32_t err = SetupFromRes(*env, canvasName_)) return err;
  SetRootOptions(RootOptions() | kTakesHeartbeat);
  if (int32_t err = BindElements()) return err;
  if (int32_t err = PrepareKind(*env)) return err;
  if (int32_t err = MakeNameFields()) return err;
  CAppl* appl = CAppl::Appl();
  if (!appl) return 13;
  // Removing any earlier entry first means a repeated set-up leaves one subscription, not two
  // beats per turn.
  appl->RemoveFromHCF(this, &CPresetGridDialog::HeartbeatProc);
  subscribed_ = appl->SubscribeToHCF(this, &CPresetGridDialog::HeartbeatProc);
  if (!subscribed_) return 13;
  return FinishSetup();
}

int32_t CPresetGridDialog::BindElements() {
  if (!grid_) return kResultNotValid;
  if (int32_t err = grid_->Bind(*this, &CPresetGridDialog::ScrollItemButtonDown)) return err;
  const char* buttons[] = {"ok", "cancel", "import", "export", "add", "delete"};
  for (const char* name : buttons) {
    // Return presses "ok" and Escape presses "cancel"; the other four buttons get no key handler.
    CElEventProc key = std::string(name) == "ok"       ? PressOnReturnKey
                       : std::string(name) == "cancel" ? PressOnEscapeKey
                                                       : nullptr;
    if (int32_t err = BindElement(this, name, PressButtonDown, nullptr, key)) return err;
  }
  if (int32_t err = BindKindElements()) return err;
  CElement* e = nullptr;
  if (int32_t err = FindAndBindElement(this, "preview image", &e, ForwardPointAsMessage, nullptr, nullptr))
    return err;
  previewImage_ = dynamic_cast<CImElement*>(e);
  // The rectangle is recorded before BuildPreview, which makes the scene at this size, and
  // RenderPendingPreview renders into it later.
  previewRect_ = e->PhLocation();
  if (int32_t err = BuildPreview()) return err;
  UsePresetPreviewPasses(preview_.Renderer());
  // The element holds a raw pointer to the preview's picture, so this follows BuildPreview. Pixels
  // are copied out of it by CopyOpaquePicture when the element asks for its image.
  e->SetUserData(kImageSlot, reinterpret_cast<intptr_t>(preview_.Picture()));
  e->SetImageProc(&CPresetGridDialog::CopyOpaquePicture);
  return 0;
}

// The name and description are text elements; an edit field over each takes their place while
// the user edits them.
int32_t CPresetGridDialog::MakeNameFields() {
  // Emptying the list first keeps the numbering fixed when set-up is repeated: the name's field is
  // created first and is Field(0), the description's is Field(1). NameField and DescriptionField
  // depend on that order.
  fields_.DeleteAll();
  const char* names[] = {"preset name", "preset description"};
  CTxElement** elements[] = {&nameElement_, &descriptionElement_};
  const size_t limits[] = {kNameChars, kDescriptionChars};
  for (int i = 0; i < 2; ++i) {
    CElement* e = nullptr;
    if (int32_t err = FindAndBindElement(this, names[i], &e, ForwardEventAsMessage, &NameFieldPointer,
                                         &NameFieldKeyDown))
      return err;
    *elements[i] = dynamic_cast<CTxElement*>(e);
    if (!*elements[i]) return kResultNotValid;
    CEditFieldParms parms;
    parms.parent = this;
    parms.rect = e->PhLocation();
    parms.maxLength = int32_t(limits[i]);
    // The description (i == 1) wraps in every dialog, the name just where the kind asked for it.
    parms.multiLine = i == 1 || multiLineName_;
    CEditField* field = nullptr;
    if (int32_t err = fields_.Create(parms, &field)) return err;
    // The field starts hidden and the text element shown; BeginNameEdit swaps them. The element
    // carries its field in kEditFieldSlot, so a callback that is given the element can reach the
    // field.
    if (field->Window()) field->Window()->Show(false);
    e->SetUserData(kEditFieldSlot, reinterpret_cast<intptr_t>(field));
    e->Hide(false);
  }
  descriptionElement_->SetDrawProc(&DrawWrappedPresetText);
  return 0;
}

// Before MakeCategory has run there is no grid, and these six forwarders answer 0, null or false.
int32_t CPresetGridDialog::WellCount() const { return grid_ ? grid_->WellCount() : 0; }
CElement* CPresetGridDialog::Well(int32_t well) const { return grid_ ? grid_->Well(well) : nullptr; }
bool CPresetGridDialog::WellSelected(int32_t well) const { return grid_ && grid_->WellSelected(well); }
CImage* CPresetGridDialog::GridPicture() const { return grid_ ? grid_->Picture() : nullptr; }
CElement* CPresetGridDialog::GridElement() const { return grid_ ? grid_->GridElement() : nullptr; }
CImElement* CPresetGridDialog::ScrollItem() const { return grid_ ? grid_->ScrollItem() : nullptr; }

// Stored previews are opaque: the renderers leave the alpha of their pictures undefined.
const CImage* CPresetGridDialog::PreviewPicture() {
  const CImage* picture = preview_.Picture();
  if (!picture || !picture->IsValid()) return nullptr;
  // The alpha is set on a copy, so the picture being rendered is left alone. The returned pointer
  // refers to this member, and the next call overwrites what it shows.
  storedPreview_ = *picture;
  storedPreview_.SetIVsA(0xFF);
  return &storedPreview_;
}

void CPresetGridDialog::RestartPreview() {
  if (preview_.Renderer().ResetRayTree()) preview_.Renderer().Restart(true);
}

void CPresetGridDialog::BlankPreview() {
  // White fills the picture until the restarted render draws over it.
  if (CImage* picture = preview_.Picture()) picture->SetIVs(0xFFFFFFFFu);
  RestartPreview();
}

int32_t CPresetGridDialog::NewPresetTexts(std::string& name, std::string& description) {
  return ReadNewPresetTexts(AddDialog(), name, description);
}

void CPresetGridDialog::SetNewPresetName(const std::string& name) {
  if (CAddPresetDialog* dialog = AddDialog()) dialog->SetName(name.c_str());
}

void CPresetGridDialog::ShowDescription(const std::string& name, const std::string& description) {
  ShowPresetTexts(nameElement_, descriptionElement_, name, description);
  // The texts now shown are the preset's own, so the edited mark is dropped; otherwise the next
  // CommitNameEdit would write them back to the file.
  if (category_) category_->SetDescriptionEdited(false);
}

void CPresetGridDialog::HideDescription() {
  if (nameElement_) nameElement_->Hide(true);
  if (descriptionElement_) descriptionElement_->Hide(true);
}

void CPresetGridDialog::GridChanged() {
  UpdateScrollItem();
  FillGrid();
}

// Null stands for no peers, no prompt, or a prompt whose set-up failed, so callers need a single
// test.
CAddPresetDialog* CPresetGridDialog::AddDialog() const {
  CAddPresetDialog* dialog = peers_ ? peers_->AddPresetPrompt() : nullptr;
  return dialog && dialog->EnsureSetUp() == 0 ? dialog : nullptr;
}

CDeletePresetDialog* CPresetGridDialog::DeleteDialog() const {
  CDeletePresetDialog* dialog = peers_ ? peers_->DeletePresetPrompt() : nullptr;
  return dialog && dialog->EnsureSetUp() == 0 ? dialog : nullptr;
}

void CPresetGridDialog::PlaceBesideControlPalette() {
  CPaletteCanvas* control = ui_ ? ui_->Canvas(kWordControlPalette) : nullptr;
  if (!control) return;
  const QRect c = control->Location();
  const QRect r = Location();
  // The wanted place is 15 to the right of the palette and 5 below its top, pulled back if the
  // dialog would cross the desktop's far edge. With the palette's right edge at 700, a desktop
  // 1024 wide and a dialog 400 wide, left starts at 715 and becomes 624.
  int32_t left = c.right + 15, top = c.top + 5;
  if (CConsole* console = Console()) {
    left = std::min(left, console->Width() - r.Width());
    top = std::min(top, console->Height() - r.Height());
  }
  // Zero is applied last, so a dialog larger than the desktop keeps its top left corner in view:
  // 1024 - 1200 gives -176, which becomes 0.
  MoveTo(std::max(left, 0), std::max(top, 0));
}

// Needs the category to exist. On false the preview picture and its render are unchanged, since
// the stored picture is read into a local image first.
bool CPresetGridDialog::ShowStoredPreview(int32_t id) {
  CImage* shown = preview_.Picture();
  CImage stored;
  if (!shown || !category_->File() ||
      ReadPresetPreview(*category_->File(), PresetKindNamesOf(category_->Kind()).previewType, id, stored) !=
          0)
    return false;
  // The active area is opened to the full bounds so that the stored picture covers the whole
  // preview, then put back as it was.
  const QRect saved = shown->ActiveArea();
  shown->SetActiveArea(shown->Bounds());
  shown->Resample(stored, 1);
  shown->SetActiveArea(saved);
  // With no render left pending, the heartbeat does not draw over the stored picture.
  preview_.Renderer().Restart(false);
  if (previewImage_) previewImage_->Invalidated();
  return true;
}

int32_t CPresetGridDialog::RenderPendingPreview() {
  if (!preview_.Renderer().Pending()) return 0;
  const int32_t result = preview_.Render(nullptr, previewRect_);
  // The element is redrawn whatever the result, so a slice that was cut short still shows its
  // progress.
  if (previewImage_) previewImage_->Invalidated();
  // A slice stopped by waiting input goes on at the next turn.
  return result == kResultCancelled ? 0 : result;
}

int32_t CPresetGridDialog::HeartbeatProc(void* data, CCFEntryParms* parms) {
  auto* self = static_cast<CPresetGridDialog*>(data);
  if (self->IgnoresHeartbeat(parms)) return 0;
  // The order sets the priority: while either preview has work, the cursor check below waits for a
  // later beat.
  if (self->BeatOwnPreview()) return 0;
  if (self->preview_.Renderer().Pending()) return self->RenderPendingPreview();
  if (const CAppl* appl = CAppl::Appl()) {
    // The pointer is polled here so that the arrow comes back even when the pointer has left the
    // element and no event reaches it. The fields' rectangles are in canvas coordinates, so the
    // desktop position is converted first.
    const QPoint local = self->QuorlDesktopToLocal(appl->PointerLoc());
    CEvent none{};
    for (CTxElement* e : {self->nameElement_, self->descriptionElement_})
      if (e) NameFieldPointer(e, nullptr, local, none);
  }
  return 0;
}
