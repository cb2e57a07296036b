/*
 * Sets up a data folder and a controller whose chosen canvases are recording stubs. The
 * constructor copies the resource files before it hands over the folders, the peers and the
 * journal. A test names its table words through Stubs and then calls Build. The factories read
 * sizes and onBuild only when they run, so entries may still be added after Stubs.
 */
#pragma once
// The UI controller of a headless application with stub canvases for chosen table words, a data
// folder holding the program's menus and stand-in resource files, and recording peers.
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>

#include "FakePeers.h"
#include "ShellFixture.h"
#include "StubCanvas.h"

class ControllerTest : public ShellTest {
 protected:
  ControllerTest() : ui(appl.Controller()) {
    namespace fs = std::filesystem;
    data = folder.Path() + "/data";
    fs::create_directories(data);
    const fs::path built(TARNVALE_DATA_DIR);
    // copy_file without an error code throws, so a resource missing from the built folder ends the
    // test here and not later in Build.
    for (const char* f : {"menus.dat", "tldescriptions.dat", "splashscreen.dat", "application.dat"})
      fs::copy_file(built / f, fs::path(data) / f);
    // Every other canvas file: any valid resource file serves the stubs.
    for (const char* f :
         {"docwindow.dat",        "controlpalette.dat", "createpalette.dat", "editpalette.dat",
          "skyfogpalette.dat",    "timepalette.dat",    "timeroom.dat",      "displaypalette.dat",
          "materialcomposer.dat", "replicate.dat",      "saverevert.dat",    "docsetup.dat",
          "editskyfog.dat",       "terraineditor.dat",  "objmatpresets.dat", "skyfogpresets.dat",
          "editcamera.dat",       "edit3dtrans.dat",    "editlight.dat",     "picttextures.dat",
          "editobjattrs.dat",     "addpreset.dat",      "deletepreset.dat",  "savereplacetxt.dat",
          "colorpicker.dat",      "editpoly.dat",       "edittori.dat",      "edithierarchy.dat",
          "edittime.dat",         "reportrender.dat",   "editfamily.dat",    "exportrender.dat",
          "DTEditors.dat",        "makemovie.dat",      "prefs.dat"})
      fs::copy_file(built / "splashscreen.dat", fs::path(data) / f);
    appl.SetApplFolder(folder.Path());
    appl.SetDataFolder(data);
    ui.SetPeers(&peers);
    StubCanvas::journal = &journal;
  }
  // The static pointer leads to a member of this object, so it is cleared before that vector dies;
  // otherwise a stub made by a later test could write to freed memory.
  ~ControllerTest() override { StubCanvas::journal = nullptr; }

  // Stubs for these words; a palette's size can be given.
  void Stubs(std::initializer_list<int32_t> words) {
    for (int32_t w : words) {
      ui.SetCanvasFactory(
          w, [this, w](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
            // A word without an entry gets a canvas 120 wide and 80 high; count looks first
            // because sizes[w] alone would add an empty rectangle.
            const QRect at = sizes.count(w) ? sizes[w] : QRect{0, 0, 120, 80};
            std::string name(1, 'w');
            name += std::to_string(w);
            auto c = std::make_unique<StubCanvas>(f, env, name, at);
            if (onBuild.count(w)) onBuild[w](*c);
            return c;
          });
    }
  }
  // The cast is unchecked, so ask only for words that were given to Stubs.
  StubCanvas* Stub(int32_t word) { return static_cast<StubCanvas*>(ui.Canvas(word)); }
  int32_t Build() { return ui.BuildCanvases(data); }

  TempFolder folder;
  std::string data;
  CUIController& ui;
  FakePeers peers;
  std::vector<std::string> journal;
  std::map<int32_t, QRect> sizes;
  std::map<int32_t, std::function<void(StubCanvas&)>> onBuild;
};
