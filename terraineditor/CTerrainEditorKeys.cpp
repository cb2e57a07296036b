// Keying the live copy: auto-keys after edits, the strip's key commands and time changes, the
// bring-up and the repaint hook of the 3D preview.
#include <algorithm>

#include "quorl/CAppl.h"
#include "quorl/QuorlResults.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTimeContext.h"
#include "terrain/C3dHeightField.h"
#include "terraineditor/CIndexedImageGrid.h"
#include "terraineditor/CTerrainEditor.h"

namespace {

// The strip's key commands.
enum : int32_t { kAddKey = 0, kDeleteKey = 1, kNextKey = 4, kPrevKey = 5, kTimeShown = 7, kKeyHere = 8 };

bool Overlaps(const CiRect& a, const CiRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

int32_t CTerrainEditor::AutoKey(int32_t parameter) {
  CTimeContext* clock = Clock();
  if (!clock || !clock->autoKey || !m_liveCopy) return kResultOK;
  clock->ExtendDuration();
  bool changed = false;
  if (int32_t err = m_liveCopy->SetKey(clock->documentTime, changed, parameter)) return err;
  return m_timeControls.KeyChanged();
}

int32_t CTerrainEditor::EvaluateAtTime(double seconds) {
  if (!m_liveCopy) return kResultOK;
  bool changed = false;
  if (int32_t err = m_liveCopy->EvaluateRange(seconds, changed, kFirstKeyedParam, kLastKeyedParam))
    return err;
  m_gradientShift = m_liveCopy->GradShift();
  // Held to 0..1 as on opening: the range of operations never reaches past the heights.
  m_clipLow = std::clamp(m_liveCopy->ClipMin(), 0.0, 1.0);
  m_clipHigh = std::clamp(m_liveCopy->ClipMax(), 0.0, 1.0);
  if (m_liveCopy->HasGradient())
    if (int32_t err = m_liveCopy->GetGradient(m_colourTable + 1)) return err;
  if (!UpdateColourStrip(true, false)) return kResultNotHandled;
  if (int32_t err = DrawLiveTo2d()) return err;
  Render3D(m_liveCopy.get(), nullptr, nullptr, nullptr, !m_spin, false, false, nullptr, nullptr);
  return kResultOK;
}

int32_t CTerrainEditor::KeyCommand(int32_t command) {
  CTimeContext* clock = Clock();
  if (!m_liveCopy || !clock) return kResultOK;
  const double now = clock->documentTime;
  switch (command) {
    case kAddKey: {
      clock->ExtendDuration();
      for (int32_t p = kFirstKeyedParam; p <= kLastKeyedParam; ++p) {
        if (p == kGradientParam && !m_liveCopy->HasGradient()) continue;
        bool changed = false;
        if (int32_t err = m_liveCopy->SetKey(now, changed, p)) return err;
      }
      return kResultOK;
    }
    case kDeleteKey: {
      const CAppl* appl = CAppl::Appl();
      if (appl && appl->ShiftDown()) {
        m_liveCopy->Tracks().DeleteTracks(kFirstKeyedParam, kLastKeyedParam);
        return kResultOK;
      }
      return m_liveCopy->Tracks().DeleteKeysAtInRange(now, kFirstKeyedParam, kLastKeyedParam);
    }
    case kNextKey:
    case kPrevKey: {
      double found = 0.0;
      bool any = false;
      if (command == kNextKey) {
        m_liveCopy->GetNextKeyTimeRange(found, now, CAnimTrack::kNoNextKeyTime, kFirstKeyedParam,
                                        kLastKeyedParam);
        any = found < CAnimTrack::kNoNextKeyTime;
      } else {
        m_liveCopy->GetPrevKeyTimeRange(found, now, kFirstKeyedParam, kLastKeyedParam);
        any = found > CAnimTrack::kNoPrevKeyTime;
      }
      clock->SetTime(any ? std::min(found, clock->documentDuration) : 0.0);
      return kResultOK;
    }
    case kTimeShown: {
      if (int32_t err = DrawLiveTo2d()) return err;
      return Redraw(true, true, false, nullptr, nullptr);
    }
    case kKeyHere:
      return m_liveCopy->Tracks().HasKeyAtInRange(now, kFirstKeyedParam, kLastKeyedParam + 1) ? kResultHandled
                                                                                              : kResultOK;
    default:
      return kResultOK;
  }
}

void CTerrainEditor::BringUp() {
  m_blendAmount = kDefaultBlendAmount;
  if (m_liveCopy && m_liveCopy->Side() > 0) m_brushRadiusPx = m_brush.size * 256 / m_liveCopy->Side();
  if (m_preview2d)
    m_rect2d = CiRect{m_preview2d->PhLocation().top, m_preview2d->PhLocation().left,
                      m_preview2d->PhLocation().bottom, m_preview2d->PhLocation().right};
  if (m_preview3d)
    m_rect3d = CiRect{m_preview3d->PhLocation().top, m_preview3d->PhLocation().left,
                      m_preview3d->PhLocation().bottom, m_preview3d->PhLocation().right};
  const bool cropShown = m_cropItem && m_cropItem->IsShown();
  if (m_cropItem) m_cropItem->Hide(false);
  BringUpModal(false);
  if (cropShown) m_cropItem->Show();
  if (m_preview3d) m_preview3d->Show();
}

// A still 3D preview is rendered again when the repainted area reaches it; a turning one is left
// to the heartbeat.
bool CTerrainEditor::Repaint(const CiRect* area) {
  if (area) {
    const QRect local{area->left, area->top, area->right, area->bottom};
    CCanvas::Repaint(&local);
  } else {
    CCanvas::Repaint(nullptr);
  }
  if (!Visible() || !m_previewReady || m_spin) return true;
  if (!area || Overlaps(*area, m_rect3d)) Redraw(true, true, false, nullptr, nullptr);
  return true;
}
