#pragma once
// A canvas whose elements are built from a named canvas of a resource file. Button, pointer and
// key events go to the element procedures; element events go to Notification.
#include <string>

#include "quorl/CCanvas.h"
#include "quorl/CElSystem.h"

class CCanvasResources;
class CResourceEnv;

struct CElementRes;

// One element as a resource describes it, without descendants or a canvas. A text element's
// text list is read from `env` when one is given.
CElement* BuildElement(const CElementRes& e, const CCanvasResources& res, CResourceEnv* env = nullptr);

class CHoCanvas : public CCanvas {
 public:
  CHoCanvas(const std::string& name, const QRect& desktop = {0, 0, 1, 1}, CConsole* console = nullptr)
      : CCanvas(name, desktop, console) {}

  // Builds the elements of canvas `name`, placing and sizing the canvas as the resource says:
  // 0; 6 when the file has no such canvas; 13 when the canvas is not usable.
  int32_t SetupFromRes(const CCanvasResources& res, const std::string& name, CResourceEnv* env = nullptr);
  // The same from an open resource file (2 when one of its canvas records is damaged), whose
  // text lists the text elements take.
  int32_t SetupFromRes(CResourceEnv& env, const std::string& name);
  CElSystem& Elements() { return elements_; }
  CElement* Root() const { return elements_.Root(); }
  int32_t FindByName(const std::string& name, CElement** out) const {
    return elements_.FindByName(name, out);
  }
  // The element that gets keys first; null lets every element with a key procedure try in turn.
  void SetKeyElement(CElement* element) { keyElement_ = element; }

  int32_t HandleButtonDown(const CEvent& event) override;
  int32_t HandleKeyDown(const CEvent& event) override;
  int32_t HandlePointer(const CEvent& event) override;

 protected:
  void Draw(const QRect& area) override;

 private:
  CElSystem elements_;
  CElement* keyElement_ = nullptr;
};
