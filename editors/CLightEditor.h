#pragma once
// The dialog "edit light": edits every selected light but the suns at once (intensity, softness,
// colour, shadow and range options, the fall-off law and a gel from the material library or a
// picture). The lights change live so that the preview shows them; "ok" keeps them with one undo
// action and auto-keys, "cancel" puts back the copies taken at opening.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/CPaletteCanvas.h"
#include "editors/LightEditorSettings.h"
#include "render/preview/CPreviewScene.h"

class C3dBaseMaterial;
class C3dLight;
class CEditedDocument;
class CEditorPeers;
class CUIController;

class CLightEditor : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "edit light";
  static constexpr const char* kLibraryGroup = "objmatpresets";
  static constexpr const char* kPicturesGroup = "picttextures";
  enum : int32_t { kOptionsMenu = 1220, kOptionsMenuAlt = 1221 };
  static constexpr FourCC kNoShadowCode = MakeFourCC("disa");
  static constexpr FourCC kUnboundedCode = MakeFourCC("infi");
  static constexpr FourCC kResetGelCode = MakeFourCC("rgel");
  static constexpr FourCC kNeutralPreviewCode = MakeFourCC("rntr");
  static constexpr FourCC kScenePreviewCode = MakeFourCC("rscn");
  static constexpr int32_t kDialMax = 100;
  // Pixels of pointer movement per dial step.
  static constexpr int32_t kPixelsPerStep = 2;
  static constexpr uint32_t kClosedSwatchColour = 0xA8A8A8;
  static constexpr int32_t kPreviewBlockSize = 4;

  struct EditedLight {
    C3dLight* light;
    std::unique_ptr<C3dLight> saved;
  };

  CLightEditor(CUICommandFunction& function, CResourceEnv* env, CUIController& controller,
               CEditorPeers& peers);
  ~CLightEditor() override;

  int32_t SetupFromResource(CResourceEnv* env) override;
  int32_t HandleElementMessage(CElementMessage& message) override;
  static int32_t Heartbeat(void* data, CCFEntryParms* parms);
  // Renders the pending preview frame into "light preview", else redraws it.
  void RenderPreview();
  // The dial's press: 2 pixels of horizontal movement per step, kind-2 messages while held and a
  // kind-3 message at the release.
  static int32_t DragValueDial(CElement* element, CElement** out, QPoint where, const CEvent& event);

  int32_t ReadSelectedLights();
  int32_t UseScenePreview();
  // Mode 0 writes the settings, mode 1 the material (null: the gel reset); the preview light
  // first, then every edited light.
  void ApplyToLights(int32_t mode, const C3dBaseMaterial* material);
  void WriteLightSettings(C3dLight* light, bool preview);
  int32_t UsePictureGel();
  int32_t RunOptionsMenu(QPoint desktop);
  void RestoreLights();
  int32_t CommitWithUndo();
  // Before a parameter's first key at a later time: a key at 0 s of its value in the saved copy.
  static void KeyStateBeforeEdit(C3dLight& light, C3dLight& saved, int32_t parameter, double now);
  void RemovePreviewLight();
  // The code the options menu chose: what it does.
  void ChooseOption(FourCC code);

  // Where the library and picture replies are read (the program's peers unless replaced).
  void SetPeers(CEditorPeers* peers) {
    if (peers) peers_ = peers;
  }

  const LightEditorSettings& Settings() const { return settings_; }
  const LightEditorSettings& Baseline() const { return baseline_; }
  const std::vector<EditedLight>& EditedLights() const { return edited_; }
  C3dLight* PreviewLight() const;
  uint8_t PreviewMode() const { return previewMode_; }
  CPreviewScene& Preview() { return preview_; }
  bool PreviewPending() const { return previewPending_; }
  // The dial picture shown for a value among `count` pictures.
  static int32_t DialPicture(int32_t value, int32_t count);

 private:
  CEditedDocument* Window() const;
  CElement* Named(const char* name) const;
  int32_t Open();
  int32_t Close(bool apply);
  int32_t HandleOwnMessage(CElementMessage& message);
  int32_t HandleReply(CElementMessage& message);
  void ShowDial(const char* name, int32_t value);
  void ShowStatus(const char* dial, int32_t value);
  // Some edited light has a softness (a spot, area or cylinder light; radial lights have none).
  bool AnyHasSoftness() const;
  void ShowSwatch(uint32_t colour);
  void RestartPreview();
  int32_t StartPreviewFor(C3dLight* first);
  // The preview back on its own lists and sky: a closed editor keeps nothing of the document.
  void LetGoOfDocument();

  CUIController& controller_;
  CEditorPeers* peers_;
  CPreviewScene preview_;
  CPreviewDocument document_;
  QRect previewRect_{};
  std::vector<EditedLight> edited_;
  LightEditorSettings settings_;
  LightEditorSettings baseline_;
  // Settings the user changed since opening: written to every light from then on.
  uint32_t touched_ = 0;
  uint8_t previewMode_ = 0;
  bool previewPending_ = false;
  bool subscribed_ = false;
};
