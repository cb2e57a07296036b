/*
 * Lets tests run the shell's code without a real document window, palettes or editors. Most
 * overrides do no work: they hand a name to one recorder, which appends it to a list and returns
 * the result a test has stored under that name, or 0. A test therefore sets answers and fields
 * first, runs the code it checks, then reads back the names, files and codes. The accessors for
 * the flags and the document size go straight to the fields and leave no record, so their use
 * can't be counted.
 */
#pragma once
// A stand-in for the document window, palettes and editors: it records every call by name and
// answers what a test sets.
#include <map>
#include <string>
#include <vector>

#include "app/CShellPeers.h"
#include "quorl/CFileSp.h"

class FakePeers : public CShellPeers {
 public:
  std::vector<std::string> calls;
  // An answer is not used up by a call: it holds for every later call of that name until the test
  // changes the entry.
  std::map<std::string, int32_t> answers;  // result of a call by name (0 when not set)
  uint32_t flags = 0;
  bool cameraSelection = false;
  QPoint documentSize{480, 360};
  QRect viewArea{};
  std::vector<std::string> opened;  // files given to OpenDocument ("" for the dialog)
  std::vector<FourCC> codes;        // codes given to EditCommand and DocumentCommand

  int32_t Call(const std::string& name) {
    // The name is recorded before the answer is looked up, so a call that is told to fail still
    // counts. Looking up with find keeps the map as the test set it; the index operator would add
    // an entry for each unknown name.
    calls.push_back(name);
    auto it = answers.find(name);
    return it == answers.end() ? 0 : it->second;
  }
  size_t Count(const std::string& name) const {
    size_t n = 0;
    // The match is exact, so counting "OpenDocument" leaves out the merges, which are recorded as
    // "MergeDocument".
    for (const auto& c : calls) n += c == name;
    return n;
  }

  int32_t InitializeDocument(CPaletteCanvas*, QPoint, QPoint) override { return Call("InitializeDocument"); }
  int32_t AdoptNewDocument(CPaletteCanvas*, CPaletteCanvas*, int32_t, int32_t) override {
    return Call("AdoptNewDocument");
  }
  void ConnectCanvases() override { Call("ConnectCanvases"); }
  void UpdateDocumentDependants() override { Call("UpdateDocumentDependants"); }
  int32_t UpdateView() override { return Call("UpdateView"); }
  void UpdateEditMenu() override { Call("UpdateEditMenu"); }
  int32_t EditCommand(FourCC code) override {
    codes.push_back(code);
    return Call("EditCommand");
  }
  int32_t DocumentCommand(FourCC code) override {
    codes.push_back(code);
    // One answer serves all codes, so a test that makes a save fail makes every other document
    // command fail too. The codes list tells them apart.
    const int32_t r = Call("DocumentCommand");
    // Only the lowest bit goes, and only on an answer of 0: flags of 3 become 2 after a good save
    // and stay 3 after a failed one.
    if (code == MakeFourCC("save") && r == 0) flags &= ~1u;  // a save leaves nothing unsaved
    return r;
  }
  bool IsCameraSelection() override {
    // The recorder's result is dropped here, so an entry in answers has no effect; the field
    // decides.
    Call("IsCameraSelection");
    return cameraSelection;
  }
  int32_t OpenDocument(const CFileSp* file, bool merge, bool) override {
    opened.push_back(file ? file->PathString() : std::string());
    return Call(merge ? "MergeDocument" : "OpenDocument");
  }
  int32_t Revert() override { return Call("Revert"); }
  uint32_t DocumentFlags() override { return flags; }
  void SetDocumentFlags(uint32_t f) override { flags = f; }
  int32_t ShowSelectionAsBox(bool box) override { return Call(box ? "ShowAsBox" : "ShowAsObject"); }
  QPoint DocumentSize() override { return documentSize; }
  void SetViewArea(const QRect& local) override {
    viewArea = local;
    Call("SetViewArea");
  }
  void CenterImage() override { Call("CenterImage"); }
  void ClearDocument() override { Call("ClearDocument"); }
  int32_t CreateRealtimeView() override { return Call("CreateRealtimeView"); }
  void DeleteRealtimeView() override { Call("DeleteRealtimeView"); }
  int32_t LoadMoonImage(const char*) override { return Call("LoadMoonImage"); }
  void ResetPalettes() override { Call("ResetPalettes"); }
  void RefreshNanoPreview() override { Call("RefreshNanoPreview"); }
  void SyncTimePalette() override { Call("SyncTimePalette"); }
  void LayOutTimePalette() override { Call("LayOutTimePalette"); }
  int32_t TimeEditorLoadFromDocument() override { return Call("TimeEditorLoadFromDocument"); }
  int32_t CameraEditorLoad(bool main) override {
    return Call(main ? "CameraEditorLoadMain" : "CameraEditorLoadView");
  }
  int32_t CameraEditorOpen() override { return Call("CameraEditorOpen"); }
  int32_t ObjAttrsEditorOpen() override { return Call("ObjAttrsEditorOpen"); }
  void DocSetupSetTitle(const char*, bool newDocument) override {
    Call(newDocument ? "DocSetupTitleNew" : "DocSetupTitle");
  }
  int32_t DocSetupOpen() override { return Call("DocSetupOpen"); }
  int32_t ReplicateDialogLoad() override { return Call("ReplicateDialogLoad"); }
  void PictTexturesShowPictures() override { Call("PictTexturesShowPictures"); }
  int32_t DeepTextureEditTexture() override { return Call("DeepTextureEditTexture"); }
  int32_t MaterialEditorLoadSelection() override { return Call("MaterialEditorLoadSelection"); }
  int32_t MakeMovieOpen() override { return Call("MakeMovieOpen"); }
  int32_t ExportRenderLoad() override { return Call("ExportRenderLoad"); }
  int32_t PrefsDialogLoad() override { return Call("PrefsDialogLoad"); }
  int32_t TimeRoomOpen() override { return Call("TimeRoomOpen"); }
  int32_t SkyFogEditorOpen() override { return Call("SkyFogEditorOpen"); }
  int32_t TransformEditorLoad(intptr_t) override { return Call("TransformEditorLoad"); }
  void EnsurePrefsFile() override { Call("EnsurePrefsFile"); }
};
