#pragma once
// What the material and texture editors ask of the canvases beside them: the preset library they
// open and read. The null form finds none, so an editor works before the library exists.
class CPresetLibrary;

class CMatEditorPeers {
 public:
  virtual ~CMatEditorPeers() = default;

  // The material and texture preset library (null without it).
  virtual CPresetLibrary* PresetLibrary() { return nullptr; }
};
