/*
 * Finds the make movie canvas through the controller and opens it once its set-up succeeded;
 * without that dialog, opening answers 0 and does nothing.
 */
#include "editors/CMovieDialogPalettePeers.h"

#include "app/CUIController.h"
#include "editors/CMakeMovieDialog.h"

bool CMovieDialogPalettePeers::HasMakeMovieDialog() {
  return dynamic_cast<CMakeMovieDialog*>(controller_.Canvas(kWordMakeMovie)) != nullptr;
}

int32_t CMovieDialogPalettePeers::OpenMakeMovieDialog() {
  auto* dialog = dynamic_cast<CMakeMovieDialog*>(controller_.Canvas(kWordMakeMovie));
  if (!dialog) return 0;
  if (int32_t err = dialog->EnsureSetUp()) return err;
  return dialog->Open();
}
