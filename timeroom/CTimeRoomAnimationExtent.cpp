// After key edits the document's animation is widened to the keys' extent, and the element rows'
// strips span their elements' keys again.
#include <limits>

#include "docwindow/CEditedDocument.h"
#include "quorl/CElement.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/C3dAnimElement.h"
#include "scene/C3dObject.h"
#include "scene/CDocumentModel.h"
#include "scene/CObjectTable.h"
#include "scene/animation/CTimeContext.h"
#include "timeroom/CTimeRoom.h"

// Widens the clock to the last key found and then lays the element rows' strips out again. The
// duration only grows here: with no keys end stays 0.0 and the clock is left alone. Returns early
// without a document or clock.
int32_t CTimeRoom::UpdateAnimationExtent(bool invalidate) {
  CEditedDocument* document = Document();
  if (!document || !Clock_) return kResultOK;
  double start = std::numeric_limits<double>::max(), end = 0.0;
  CObjectTable& objects = document->Model().Objects();
  for (uint32_t i = 0; i < objects.Count(); ++i)
    if (C3dObject* object = objects.At(i)) object->GetAnimationSpan(start, end);
  if (C3dBaseSky* sky = document->Sky()) sky->GetAnimationSpan(start, end);
  CTimeContext& clock = *Clock_;
  if (end > clock.clockDuration) {
    // Must be read before SetDuration changes clockDuration. A range that ended at the old end
    // follows the new one: with duration and range end at 10 s, keys to 12 s and 30 frames per
    // second, the range ends at 12 s, frame 360.
    const bool rangeAtEnd = clock.rangeEndSeconds == clock.clockDuration;
    clock.SetDuration(end, false);
    if (rangeAtEnd) {
      clock.rangeEndSeconds = end;
      clock.rangeEndFrame = uint32_t(end * clock.framesPerSecond);
    }
    if (clock.rangeEndSeconds == 0.0 && start > 0.0 && start < end) {
      clock.rangeStartSeconds = start;
      clock.rangeStartFrame = uint32_t(start * clock.framesPerSecond);
    }
  }
  if (!TimelineArea_) return kResultOK;
  // A zero time scale counts as 1, which keeps the divisions below finite.
  const double timeScale = clock.timeScale != 0.0 ? clock.timeScale : 1.0;
  for (CElement* row : TimelineArea_->Descendency()) {
    // The walk ends at the first hidden row, so rows after it keep their strips.
    if (!row || !row->IsShown()) break;
    const auto* r = reinterpret_cast<const TrackRow*>(row->UserData(0));
    if (!r || r->track || !r->element) continue;
    const double s = r->element->SpanStart(), e = r->element->SpanEnd();
    // Adding 0.5 rounds to the nearest pixel, and 2.5 also makes the strip two pixels longer, so a
    // zero-length span still shows. At scale 1 and 0.5 seconds per pixel, 10 s to 30 s gives
    // pixels 20 to 62.
    SetStripSpan(KeyStripOf(row), int32_t(s / timeScale / SecondsPerPixel_ + 0.5),
                 int32_t(e / timeScale / SecondsPerPixel_ + 2.5), false, invalidate);
  }
  return PlaceTimescaleArrows(true, kFollowNone, true);
}
