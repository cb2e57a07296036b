#pragma once
// The confirmation before presets are deleted. "cancel" closes it and goes no further; "delete"
// closes it, sends the requester's notify name first when one was set, and travels on over the
// bus (group "delete preset") to the requester, which deletes.
#include <cstdint>
#include <string>

#include "app/CPaletteCanvas.h"

class CDeletePresetDialog : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "delete preset";

  CDeletePresetDialog(CUICommandFunction& function, CResourceEnv* env);

  int32_t SetupFromResource(CResourceEnv* env) override;
  // The name of the message sent before "delete" goes on (null: none); cleared once sent.
  void SetNotifyName(const char* name);
  bool HasNotifyName() const { return hasNotify_; }
  const std::string& NotifyName() const { return notify_; }

  int32_t HandleElementMessage(CElementMessage& message) override;
  int32_t Notification(CElement* element, int32_t kind, void* data) override;

 private:
  // Closes for the button; false when the message is not one of the dialog's own buttons.
  bool Answer(const CElementMessage& message);

  std::string notify_;
  bool hasNotify_ = false;
};
