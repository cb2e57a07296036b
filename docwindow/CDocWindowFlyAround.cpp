// The fly-around command and where the pointer lies in the view.
#include "docwindow/CDocWindow.h"
#include "docwindow/CFlyAround.h"
#include "quorl/CElement.h"

int32_t CDocWindow::FlyAround() { return CFlyAround(*this).Run(); }

QPoint CDocWindow::ViewPointer(QPoint desktop) const {
  const QPoint local = QuorlDesktopToLocal(desktop);
  if (!docImage_) return local;
  const QRect image = docImage_->PhLocation();
  return {local.x - image.left, local.y - image.top};
}
