// The workers' object scratch: every object a ray can meet gets a dense index, the same in every
// context, so that tracing finds its slot without a search and writes nothing on the scene (whose
// cached matrices and boxes are brought up to date here, before the first ray).
#include <algorithm>
#include <vector>

#include "render/CRenderContext.h"
#include "render/CRayAccelerator.h"
#include "render/CRenderJob.h"
#include "scene/C3dObject.h"
#include "scene/CObjectTable.h"

namespace {

// The object and its members, depth first; clear marks each object on its first visit.
void Visit(C3dObject* object, bool clear, std::vector<C3dObject*>& list) {
  if (!object) return;
  if (clear) {
    object->SetTraceIndex(C3dObject::kNoTraceIndex);
  } else {
    if (object->TraceIndex() != C3dObject::kNoTraceIndex) return;  // also in the other table
    object->SetTraceIndex(uint32_t(list.size()));
    list.push_back(object);
    // The caches that tracing reads are filled now, so that tracing only reads them.
    object->Transform().InverseWorldMatrix();
    object->QueryWorldBounds();
    object->GetLocalBounds();
  }
  for (uint32_t i = 0; i < object->ChildCount(); ++i) Visit(object->Child(i), clear, list);
}

}  // namespace

bool CRenderJob::PrepareObjectScratch() {
  std::vector<C3dObject*> list;
  for (bool clear : {true, false})
    for (CObjectTable* table : {objects, lights})
      for (uint32_t i = 0; table && i < table->Count(); ++i) Visit(table->At(i), clear, list);
  for (const std::unique_ptr<CRenderContext>& context : contexts_)
    if (!context->objects.Prepare(list)) return false;
  if (accelerator_) accelerator_->ReadyTraceIndices();
  return true;
}

namespace {

// The object and its members, depth first, each as often as it is reached.
void Gather(C3dObject* object, std::vector<C3dObject*>& list) {
  if (!object) return;
  list.push_back(object);
  for (uint32_t i = 0; i < object->ChildCount(); ++i) Gather(object->Child(i), list);
}

}  // namespace

CRenderJob::BlockHold::BlockHold(CRenderJob& job) {
  // What the tables hold now, whether or not this pass's preparation has run yet: an object the
  // workers meet is never left to hold its own blocks from several threads, and an object gone
  // since an earlier render is never touched.
  std::vector<C3dObject*> all;
  for (CObjectTable* table : {job.objects, job.lights})
    for (uint32_t i = 0; table && i < table->Count(); ++i) Gather(table->At(i), all);
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  for (C3dObject* object : all)
    if (object->HoldForRender()) held_.push_back(object);
}

CRenderJob::BlockHold::~BlockHold() {
  for (C3dObject* object : held_) object->ReleaseAfterRender();
}

bool CRenderJob::CollectEnclosingObjects(CRenderJob& job, const C3dVector& eye) {
  if (!job.objects || !job.lights || !job.PrepareObjectScratch()) return false;
  for (const std::unique_ptr<CRenderContext>& context : job.contexts_)
    if (!context->enclosures.CollectEnclosingObjects(*job.objects, *job.lights, eye, &context->objects))
      return false;
  return true;
}
