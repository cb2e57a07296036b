#pragma once
// What the preset category operations need of the dialog that shows the category: the grid's
// size, the preview picture a new preset keeps, the add preset dialog's texts and the elements
// that show a preset's name and description. The preset grid dialog implements it.
#include <cstdint>
#include <string>

class CImage;
class CResourceEnv;

class CPresetFilesPeer {
 public:
  virtual ~CPresetFilesPeer() = default;

  // Wells of the grid: a category holding more presets than this shows its last page after an add.
  virtual int32_t WellCount() const = 0;
  // The dialog's resource file (text lists "names" and the import filters); null when none.
  virtual CResourceEnv* DialogResources() = 0;
  // The picture new presets keep as their preview (the preview scene's), null when there is none.
  virtual const CImage* PreviewPicture() = 0;
  // Fills the preview picture with white and restarts its render: presets of flat files get it.
  virtual void BlankPreview() = 0;
  // After a flat file's presets took the blank picture: the preview renders what it showed before.
  // A peer whose preview is a plain picture has nothing to render again.
  virtual void RestorePreview() {}
  // The name and description typed into the add preset dialog: 0, or the error that keeps the
  // dialog from giving them (it could not be set up).
  virtual int32_t NewPresetTexts(std::string& name, std::string& description) = 0;
  // Readies the add preset dialog with a name and an empty description.
  virtual void SetNewPresetName(const std::string& name) = 0;
  // Shows a preset's name and description in their elements (left aligned), or hides both.
  virtual void ShowDescription(const std::string& name, const std::string& description) = 0;
  virtual void HideDescription() = 0;
  // The open category's presets, order, marks or first shown preset changed: the scroll item
  // follows and the grid is drawn again.
  virtual void GridChanged() = 0;
};
