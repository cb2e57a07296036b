#include "scene/CDocumentModel.h"

namespace {
CDocumentModel* gCurrent = nullptr;
uint32_t gAnimationMode = 0;
}  // namespace

CDocumentModel::CDocumentModel() : elements_(*this), selection_(CDynParms(0, kSelectionGrowth)) {}

CDocumentModel::~CDocumentModel() {
  if (gCurrent == this) gCurrent = nullptr;
  // The elements go while the document they ask about is still whole.
  elements_.RemoveAll(true, false);
}

CDocumentModel* CDocumentModel::Current() { return gCurrent; }
void CDocumentModel::SetCurrent(CDocumentModel* document) { gCurrent = document; }
uint32_t CDocumentModel::AnimationMode() { return gAnimationMode; }
void CDocumentModel::SetAnimationMode(uint32_t word) { gAnimationMode = word; }
