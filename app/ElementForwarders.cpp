/*
 * Wraps an element's press or pointer event in a message and hands it to that element's
 * Notification, and supplies image procedures that copy a picture kept in the element's user data.
 * The four forwarders differ only in the two points and the flag they give to Send.
 */
#include "app/ElementForwarders.h"

#include "app/CElementMessage.h"
#include "app/ElementBinding.h"
#include "quorl/CCanvas.h"
#include "quorl/QuorlResults.h"

namespace {
// The element must not be null. It is stored in out before Notification runs, and the message
// lives on the stack, so a receiver must not keep its address.
int32_t Send(CElement* element, CElement** out, QPoint point1, QPoint point2, uint32_t flags) {
  if (out) *out = element;
  CElementMessage message(CElementMessage::kUsed, element, point1, point2, flags);
  return element->Notification(message.kind, &message);
}

QPoint ToDesktop(const CElement* element, QPoint where) {
  const CCanvas* canvas = element->Canvas();
  // Without a canvas there is nothing to convert by, and the point goes on unchanged.
  return canvas ? canvas->LocalToQuorlDesktop(where) : where;
}
}  // namespace

int32_t ForwardEventAsMessage(CElement* element, CElement** out, QPoint where, const CEvent& event) {
  return Send(element, out, event.where, where, 0);
}

int32_t ForwardPointerAsMessage(CElement* element, CElement** out, QPoint where, const CEvent& event) {
  return Send(element, out, event.where, where, CElementMessage::kBroadcast);
}

int32_t ForwardDesktopPointAsMessage(CElement* element, CElement** out, QPoint where, const CEvent&) {
  return Send(element, out, ToDesktop(element, where), {0, 0}, 0);
}

int32_t ForwardPointAsMessage(CElement* element, CElement** out, QPoint where, const CEvent&) {
  return Send(element, out, where, ToDesktop(element, where), 0);
}

int32_t CopyUserDataImage(CElement* element, void*, CImage& image) {
  // The slot holds a CImage address as an integer, with 0 for none; whoever fills it must keep
  // that image alive while it is set.
  const auto* source = reinterpret_cast<const CImage*>(element ? element->UserData(kImageSlot) : 0);
  if (!source) return kResultOutOfMemory;
  return image.CopyIVs(*source) == 0 ? kResultOK : kResultOutOfMemory;
}

int32_t CopyUserDataRenderedImage(CElement* element, void* unused, CImage& image) {
  if (int32_t err = CopyUserDataImage(element, unused, image)) return err;
  image.SetIVsA(0xFF);
  return kResultOK;
}
