#pragma once
// The confirmation before presets are deleted. "cancel" closes it and goes no further; "delete"
// closes it, sends the requester's notify name first when one was set, and travels on over the
// bus (group "delete preset") to the requester, which deletes. Other requesters ask their own
// question in it (a picture's fill or paste), for one answer.
#include <cstdint>
#include <string>

#include "app/CPaletteCanvas.h"
#include "quorl/CIxImage.h"

class CDeletePresetDialog : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "delete preset";

  CDeletePresetDialog(CUICommandFunction& function, CResourceEnv* env);

  int32_t SetupFromResource(CResourceEnv* env) override;
  // The name of the message sent before "delete" goes on (null: none); cleared once sent.
  void SetNotifyName(const char* name);
  bool HasNotifyName() const { return hasNotify_; }
  // Another question than the deletion of presets: its title, its question and the picture set of
  // the button that goes ahead (its message stays "delete"). Until the dialog is answered; then
  // it asks of presets again. 6 when the dialog's resources lack the button's pictures.
  struct Wording {
    const char* title;
    const char* question;
    const char* button;
  };
  int32_t SetWording(const Wording& wording);
  const std::string& NotifyName() const { return notify_; }

  int32_t HandleElementMessage(CElementMessage& message) override;
  int32_t Notification(CElement* element, int32_t kind, void* data) override;

 private:
  // Closes for the button; false when the message is not one of the dialog's own buttons.
  bool Answer(const CElementMessage& message);
  void ShowWording(const std::string& title, const std::string& question, const CIxImage& button);

  std::string notify_;
  bool hasNotify_ = false;
  // The preset deletion's own words, as the resources give them.
  std::string presetTitle_, presetQuestion_;
  CIxImage presetButton_;
};
