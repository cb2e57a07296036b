#pragma once
// The base of every palette, dialog and editor and of the document window: membership of the
// message bus, the modal level that shuts out the other canvases while a dialog is up, set-up
// from the canvas's resource file on first use, dragging by the space bar and drop shadows.
#include <cstdint>
#include <memory>

#include "app/CElementMessage.h"
#include "quorl/CHoCanvas.h"
#include "quorl/CImElement.h"

class CPaletteShadows;
class CResourceEnv;
class CUICommandFunction;

class CPaletteCanvas : public CHoCanvas {
 public:
  // Options of the root element that the bus and the heartbeat read.
  enum : uint32_t {
    kAcceptsCustom = 0x1,  // element messages go on to Custom
    kTakesHeartbeat = 0x2,
    kAlwaysBeat = 0x4,  // beats even while hidden
  };
  CPaletteCanvas(CUICommandFunction& function, CResourceEnv* env, const std::string& name);
  ~CPaletteCanvas() override;

  // Builds the elements from the canvas resource and binds them.
  virtual int32_t SetupFromResource(CResourceEnv* env) = 0;
  // Runs SetupFromResource once; a failure is retried on the next call.
  int32_t EnsureSetUp();
  bool IsSetUp() const { return setUp_; }
  // Raises the bus's modal level and shows the canvas at it.
  void BringUpModal(bool erase);
  // Lowers the level again and hides the canvas (a dialog's OK, cancel or equivalent).
  void EndModal();
  // Shows the canvas in front at a modal level its caller already raised (the pointer as it is).
  void ShowAtLevel(int32_t level);

  virtual int32_t HandleElementMessage(CElementMessage& message);
  // A message the root element accepts as custom (its point is the message's first point).
  virtual int32_t Custom(CElementMessage& message, QPoint point);
  bool IgnoresHeartbeat(const CCFEntryParms* parms) const;
  bool IsActive() const;
  void UpdateIfVisible();
  bool WantsDrag() const;
  // Follows the pointer until the button is released; 26.
  virtual int32_t DragWindow(const CEvent& event);

  int32_t HandleButtonDown(const CEvent& event) override;
  int32_t HandleKeyDown(const CEvent& event) override;
  // Element messages carried up from the elements: to the canvas or along the bus.
  int32_t Notification(CElement* element, int32_t kind, void* data) override;
  void Show() override;
  void Hide() override;
  // The drop shadow's strips show what lies beneath them, darkened, whenever it is composed.
  void ComposeOnto(CImage& screen, const QRect& desktop) override;

  // Copies of the screen behind the canvas (with its shadow margins).
  void SaveScreenBehind(int32_t extraWidth, int32_t extraHeight);
  void RestoreScreenBehind() { savedScreen_.reset(); }
  bool HasSavedScreen() const { return savedScreen_ != nullptr; }
  // Gives every element but the root the press and hover procedures, from the last to the first
  // (the named elements are bound over them afterwards).
  void BindEveryElement(CElEventProc press, CElEventProc hover);
  // Runs the element's pointer procedure for a pointer move to the desktop point (local: the same
  // point on the canvas); an error it answers is told.
  static void RunPointerProc(CElement* element, QPoint desktop, QPoint local);
  // An image-sized area of the canvas picture at `origin` into `image`.
  int32_t CopyCanvasToImage(CImage& image, QPoint origin);

  CUICommandFunction& Function() const { return function_; }
  CResourceEnv* Environment() const { return env_; }
  int32_t Level() const { return level_; }
  bool Joined() const { return joined_; }
  uint32_t RootOptions() const { return rootOptions_; }
  void SetRootOptions(uint32_t options) { rootOptions_ = options; }
  bool Moved() const { return moved_; }
  void SetMoved(bool moved) { moved_ = moved; }
  bool Grown() const { return grown_; }
  // The pictures the drop shadows are drawn from (the controller's, given to each canvas it
  // builds); without them a shadowed canvas shows none.
  void SetShadows(const CPaletteShadows* shadows) { shadows_ = shadows; }
  // The margins its drop shadows added to the canvas (0 until it first showed with them).
  QPoint ShadowMargins() const { return {rightWidth_, bottomHeight_}; }
  // The strips' darkening (a grey per pixel: what lies beneath keeps grey / 255 of itself), or null
  // before the first Show.
  const CImage* RightShadowMask() const { return rightMask_.get(); }
  const CImage* BottomShadowMask() const { return bottomMask_.get(); }

 protected:
  void SetDraggable(bool on) { draggable_ = on; }
  // Whether a key the elements left is Escape while this dialog is the modal one up: a dialog
  // without a cancel button closes on it.
  bool UnclaimedEscape(const CEvent& event) const;
  void SetHasShadows(bool on) { hasShadows_ = on; }
  // For a prompt whose answer can drop work (an answer given by a click or a Ctrl chord only): keys
  // that were on their way before it showed (typed ahead for what the user expected next) are
  // dropped when it comes up, and plain characters typed at it beep and answer nothing, so text
  // typed on into it is heard going nowhere.
  void SetDropsTypeAhead(bool on) { dropsTypeAhead_ = on; }

 private:
  static int32_t CanvasMessageProc(void* canvas, CCFEntryParms* parms);
  const CImage* ShadowImage(int32_t which) const;
  void MakeShadowStrips();
  // Builds the strips' darkening for the canvas's size.
  void MakeShadowMasks();
  // Takes in what input has arrived and drops its keys (a prompt that drops type-ahead, just shown).
  void DropTypeAhead();
  // The strips' desktop rectangles.
  QRect RightStrip() const;
  QRect BottomStrip() const;

  CUICommandFunction& function_;
  CResourceEnv* env_;
  bool joined_ = false;
  int32_t level_ = 0;
  bool setUp_ = false;
  bool draggable_ = false;
  bool hasShadows_ = false;
  bool grown_ = false;
  bool moved_ = false;
  bool dropsTypeAhead_ = false;
  uint32_t rootOptions_ = 0;
  std::unique_ptr<CImage> savedScreen_;
  int32_t rightWidth_ = 0;
  int32_t bottomHeight_ = 0;
  std::unique_ptr<CImage> rightMask_;
  std::unique_ptr<CImage> bottomMask_;
  const CPaletteShadows* shadows_ = nullptr;
};

// An image-sized area of the composed screen at `origin` (desktop) into `image`.
int32_t CopyScreenToImage(CImage& image, QPoint origin);
