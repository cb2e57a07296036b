#pragma once
// The press procedures of colour swatches, shared by every canvas that shows one. Bind them as an
// element's button-down procedure. A plain press samples the composed screen under the pointer
// while the button is held (the eyedropper); with Alt the press opens the colour picker for the
// swatch instead, whose answer comes back to the swatch as a kind-3 message.
//
// Messages the swatch's canvas receives (named after the swatch, its class and group):
// - kind 2 per pointer move while held: data[0] = the sampled colour 0x00RRGGBB, point1 = the
//   press point (canvas coordinates);
// - kind 3 at the release: data[0] = the last colour (the start colour when the pointer never
//   moved); its answer is the procedure's answer.
// - From the picker ("ok"): kind 3, data[0] = the chosen colour, point1 = the press point,
//   AnswerFlag() = 1.
#include <cstdint>
#include <functional>

#include "quorl/CElement.h"

// An image swatch: its right half shows the sampled colour while held; at the release the whole
// picture takes the last colour. Its kind-3 message carries no point.
int32_t ColorSwatchPress(CElement* element, CElement** out, QPoint where, const CEvent& event);

// A swatch its canvas draws: the picture is left alone. Before sampling a kind-1 message goes out
// whose data[1] points at a `ColorSamplePass`; the receiver may set it (then, or while it handles a
// kind-2 message) to a procedure that runs on every pass of the sampling loop, after the pass's
// kind-2 message when the pointer moved. The kind-3 message carries the press point.
using ColorSamplePass = std::function<void()>;
int32_t ColorSwatchSample(CElement* element, CElement** out, QPoint where, const CEvent& event);

// The Alt form of both: opens the picker on the element's value 0 (when not 0, else the screen
// pixel under `where`, canvas coordinates) and brings it up modal. Nothing when the picker is
// already up or there is none. 0.
int32_t OpenPickerForSwatch(CElement* element, QPoint where);
