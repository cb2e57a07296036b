/*
 * Shows the print settings in a dialog and writes them back on OK. Prepared binds the elements and
 * fills them from the settings, Pressed keeps the check box and radio buttons current, and
 * Confirmed reads the elements again, so the elements hold the user's edits until then. A refused
 * number leaves the dialog open.
 */
#include "app/print/CPageSetupCanvas.h"

#include "app/ApplResources.h"
#include "app/print/CPrintSettings.h"
#include "quorl/CElement.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"

namespace {
constexpr const char* kCentre = "center page";
constexpr const char* kSetupCopies = "copies";
constexpr const char* kDefaultDpi = "default dpi";
constexpr const char* kCustomDpi = "custom dpi";
constexpr const char* kCustomValue = "custom dpi value";

// The fallback stands in when the application's resources have no such entry, so an alert always
// has a text.
std::string PluginText(int32_t entry, const char* fallback) {
  std::string text;
  return ApplicationText("plugin text", entry, text) ? text : std::string(fallback);
}
}  // namespace

int32_t CPageSetupCanvas::Prepared() {
  const bool bound = Bind(kCentre, kCheckBox) && Bind(kSetupCopies, kNumberField) &&
                     Bind(kDefaultDpi, kRadio) && Bind(kCustomDpi, kRadio) &&
                     Bind(kCustomValue, kNumberField) && Bind("ok", kButton) && Bind("cancel", kButton) &&
                     Bind("dpi", kGroup);
  if (!bound) return kResultNotValid;
  const CPrintSettings& s = settings_;
  SetChecked(kCentre, s.centre);
  SetFieldText(kSetupCopies, std::to_string(s.copies));
  // The choice follows from the number alone: 72 selects the default button, 300 the custom one.
  // The value field shows the number in both cases.
  SelectRadio(s.dpi == 72 ? kDefaultDpi : kCustomDpi, {kDefaultDpi, kCustomDpi});
  SetFieldText(kCustomValue, std::to_string(s.dpi));
  SetFocusedField(dynamic_cast<CTxElement*>(Named(kSetupCopies)));
  return kResultOK;
}

void CPageSetupCanvas::Pressed(CElement* element) {
  const std::string& name = element->Name();
  if (name == "ok") {
    Confirmed();
  } else if (name == "cancel") {
    EndModal(kCancel);
  } else if (name == kCentre) {
    SetChecked(kCentre, !Checked(kCentre));
  } else if (name == kDefaultDpi || name == kCustomDpi) {
    SelectRadio(name.c_str(), {kDefaultDpi, kCustomDpi});
  }
}

void CPageSetupCanvas::Confirmed() {
  CPrintSettings& s = settings_;
  s.centre = Checked(kCentre);  // taken at once, even when the numbers are refused
  const int32_t copies = ReadUnsigned(FieldText(kSetupCopies));
  if (copies <= 0) {
    RefuseCopies();
    return;
  }
  // With the default button checked the custom field is not read, so whatever is typed there
  // cannot block OK.
  const int32_t dpi = Checked(kDefaultDpi) ? 72 : ReadUnsigned(FieldText(kCustomValue));
  if (dpi <= 71) {
    Alert(PluginText(12, "DPI cannot be less than 72!"), PluginText(13, "DPI error"));
    return;
  }
  // Reached only after both numbers have passed, so a refused dpi does not leave a new copy count
  // behind.
  s.copies = copies;
  s.dpi = dpi;
  EndModal(kOk);
}

// OK takes the same path as the button, with the same checks and alerts; the answer goes back
// unchanged whatever Confirmed decides.
int32_t CPageSetupCanvas::Scripted(int32_t answer) {
  if (answer == kOk) Confirmed();
  return answer;
}
