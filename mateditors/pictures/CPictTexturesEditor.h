#pragma once
// The modal dialog in which the user manages the document's pictures (the shared picture list):
// 30 wells, one current picture shown large in a colour, an alpha and a total preview, the image
// operations on it, picture list files, and the answer to whoever asked for a picture (the
// document window, the light, material or terrain editor); without one, "ok" gives the picture
// to the materials of the selected objects.
#include <cstdint>
#include <memory>
#include <string>

#include "app/CPaletteCanvas.h"
#include "quorl/QGeometry.h"
#include "quorl/QuorlTypes.h"

class C3dBaseMaterial;
class C3dBaseTexture;
class C3dCImage;
class C3dObject;
class CEditedDocument;
class CFileSp;
class CImElement;
class CImage;
class CMaterialUndo;
class CResourceEnv;
class CTxElement;
class CEditorPeers;
class CUIController;

class CPictTexturesEditor : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "picttextures";
  static constexpr int32_t kWellCount = 30;
  static constexpr int32_t kPageStep = 10;
  static constexpr int32_t kScratchSide = 10;
  static constexpr FourCC kCreator = MakeFourCC("Tnv3");
  static constexpr const char* kListExtension = ".lst";
  // What an operation takes or gives: the whole picture, its colour or its alpha.
  enum Kind : int32_t { kTotal = 0, kPict = 1, kAlpha = 2 };
  // Well properties (element values).
  enum WellValue : int32_t { kWellMark = 1, kWellIndex = 2 };

  CPictTexturesEditor(CUICommandFunction& function, CResourceEnv* env, CUIController& controller,
                      CEditorPeers& peers);
  ~CPictTexturesEditor() override;

  int32_t SetupFromResource(CResourceEnv* env) override;
  // Who asks (a canvas name, or null for nobody) and whether it runs a nested loop meanwhile.
  void SetRequester(const char* name, bool nested);
  const std::string& Requester() const { return requester_; }
  // Fills the wells from the shared list; the texture's picture (when given) becomes current.
  int32_t ShowPictures(const C3dBaseTexture* texture);
  C3dCImage* GetCurrentPicture() const;
  // Brings the dialog up for a nested requester and runs the loop until "ok" or "cancel": the
  // result (24 cancelled) and, after "ok", the picture chosen.
  int32_t RunNested(const char* requester, C3dCImage*& picked);
  int32_t Result() const { return result_; }
  bool Usable() const { return usable_; }

  int32_t HandleElementMessage(CElementMessage& message) override;

  // Wells.
  int32_t DrawWell(int32_t well, bool invalidate);
  int32_t PageWells(int32_t step);
  int32_t TakeFreeWell();
  int32_t FirstShown() const { return firstShown_; }
  // The picture a well shows (null for none) and its element.
  C3dCImage* WellPicture(int32_t well) const;
  CImElement* Well(int32_t well) const { return well >= 0 && well < kWellCount ? wells_[well] : nullptr; }
  int32_t CurrentWell() const { return currentWell_; }
  // What a press on the well does before its message goes out.
  void PressWell(int32_t well);

  // Answers and applying.
  int32_t ConfirmAndDo(const char* operation, bool actWithoutPicture);
  bool ReturnToRequester();
  int32_t ApplyToSelection();
  // Whether OK without a requester reaches a selected object (it then dresses new objects only).
  bool SelectionHoldsObject() const;
  int32_t ApplyPictureToObject(C3dObject* object, CMaterialUndo* undo);
  int32_t ApplyPictureToMaterial(C3dBaseMaterial* material);
  void SetPictureButtonsHidden(bool hidden);
  int32_t SetStatusText(const std::string& text);
  const std::string& StatusText() const { return status_; }
  // The status line for the element under the pointer (none: the count of pictures).
  void UpdateHoverStatus(CElement* hover);

  // Picture lists.
  int32_t SaveList();
  int32_t OpenList();
  // Writes the whole shared list to the file (".lst" forced): built in memory and swapped in, so
  // a failed save keeps the old list.
  int32_t SaveListTo(const std::string& path);
  // Adds the pictures of a list file; 100 (told to the user) for a file that is no list.
  int32_t OpenListFrom(const std::string& path);
  int32_t ReadList(CResourceEnv& file);
  // The list's type code: the first four bytes of the list filter text.
  uint32_t ListType() const;

  // Image operations on the current picture.
  int32_t LoadPictureFile(int32_t kind);
  // Loads an image file that is already chosen (the chooser's part left out).
  int32_t LoadChosenFile(int32_t kind, const CFileSp& spec, int32_t type);
  int32_t CopyOrPaste(bool copy, int32_t kind);
  int32_t ReplaceColour(const CImage& image);
  int32_t ReplaceAlpha(const CImage& image);
  int32_t FillColour(uint32_t value);
  int32_t FillAlpha(uint32_t value);
  int32_t InvertAlpha();
  int32_t ShowInPreviews(C3dCImage* picture);
  int32_t UpdatePreviews();
  static int32_t ResampleFitted(CImage& target, const CImage& source);

  const CImage& ColourPreview() const { return *colourPreview_; }
  const CImage& AlphaPreview() const { return *alphaPreview_; }
  const CImage& TotalPreview() const { return *totalPreview_; }

  static int32_t HeartbeatProc(void* editor, CCFEntryParms* parms);

 private:
  int32_t BindElements();
  void ReadTexts(CResourceEnv* env);
  int32_t HandleOwnElement(CElementMessage& message);
  int32_t HandleConfirmed(CElementMessage& message);
  int32_t Finish(bool ok);
  int32_t Rename();
  int32_t DeleteCurrent();
  // Names an unnamed picture with the name format and counter.
  void NameNew(C3dCImage* picture);
  // Shows the new last picture of the list in the free well.
  int32_t ShowNewPicture(C3dCImage* picture);
  // The well's element picture takes the picture (or is hidden) and the frame.
  void SetWellPicture(int32_t well, C3dCImage* picture);
  void DrawFrame(int32_t well, bool current);
  void ClearCurrent();
  void ShowPreviewElements(bool shown);
  // The dialog's elements show the editor's pictures again.
  void PushPreviews();
  int32_t PictureCount() const;
  C3dCImage* ListPicture(int32_t index) const;

  CUIController& controller_;
  CEditorPeers& peers_;
  std::unique_ptr<CImage> scratch_;
  std::unique_ptr<CImage> checker_;
  std::unique_ptr<CImage> colourPreview_, alphaPreview_, totalPreview_;
  CImElement* previews_[3] = {nullptr, nullptr, nullptr};
  CImElement* wells_[kWellCount] = {};
  C3dCImage* wellPictures_[kWellCount] = {};
  CElement* scrollBar_ = nullptr;
  CElement* scrollKnob_ = nullptr;
  QRect knobAtTop_{};  // the knob's place (in the bar) on the first page
  // Puts the knob where the first shown picture stands among the pages, the last page at the
  // bottom of its track.
  void PlaceScrollKnob();
  CTxElement* statusElement_ = nullptr;
  std::string status_;
  CElement* hover_ = nullptr;
  bool hoverKnown_ = false;
  int32_t countShown_ = -1;  // the number of pictures the status line counted last
  uint32_t lastBeat_ = 0;
  bool beating_ = false;

  C3dCImage* current_ = nullptr;
  int32_t currentWell_ = -1;
  int32_t firstShown_ = 0;
  int32_t nameCounter_ = 0;
  std::string nameFormat_ = "Image%ld";
  std::string listFilter_ = "2D Picture List(*.lst)";
  std::string listDefaultName_ = "2DTexture.lst";
  std::string saveTitle_ = "Save List";
  std::string openTitle_ = "Open List";
  std::string requester_;
  bool nested_ = false;
  int32_t result_ = 0;
  bool usable_ = true;
};
