/*
 * Blends two path shapes knot by knot into a table that belongs to the output handle alone.
 * Interpolate first settles the cases that need no blending, where the output shares the left
 * key's table or is left as it is, and only then has MakeOwnEmptyTable prepare a target. Key
 * tables are only read here, so the output must let go of a table it shares before anything is
 * written.
 */
#include "scene/animation/CKnotTableLerp.h"

#include <algorithm>
#include <cmath>

#include "math/CTypedTable.h"
#include "quorl/CAppl.h"
#include "quorl/CHolder.h"
#include "quorl/CSpoolSys.h"
#include "scene/animation/CKnotTableKey.h"
#include "scene/animation/PathKnot.h"

namespace {

using CKnotTable = CTypedTable<PathKnot>;

CKnotTable* TableOf(const CSharedSpool& handle) { return static_cast<CKnotTable*>(handle.Block()); }

// Gives the output a table it holds alone and that is empty. False (handle empty) when none can
// be had.
bool MakeOwnEmptyTable(CSharedSpool& out, CSpoolSys* fallbackSystem) {
  if (CKnotTable* own = TableOf(out)) {
    // A count of 1 means this handle is the only user, so the table can be emptied and refilled in
    // place; one with more users must not change under them.
    if (out.ShareCount() == 1) {
      CHolder hold(own, true);
      if (!hold.IsHeld()) return false;
      own->SetCount(0);
      return true;
    }
    out.Release();  // shared: this handle lets go of its use
  }
  const CAppl* appl = CAppl::Appl();
  CSpoolSys* system = appl && appl->SpoolSystem() ? appl->SpoolSystem() : fallbackSystem;
  const CKnotTable::Parms parms(0, CResRef(), CSmRef(), nullptr, &CSpoolSys::SSCFProc, 0x3fffffff);
  auto* table = new CKnotTable(CKnotTable::Creation(system, 0, CKnotTableLerp::kTableGrowth), parms);
  if (!table) return false;
  if (!table->IsValid()) {
    delete table;
    return false;
  }
  out.Share(table);
  return true;
}

}  // namespace

CKnotTableLerp* CKnotTableLerp::Shared() {
  static CKnotTableLerp instance;
  return &instance;
}

int32_t CKnotTableLerp::Interpolate(void* out, const CInterpArgs& args) {
  auto& output = *static_cast<CSharedSpool*>(out);
  const auto& k0 = static_cast<const CKnotTableKey&>(*args.k0);
  CKnotTable* first = TableOf(k0.value);
  if (!first) return kResultOK;
  if (first->Count() < 2) return kResultNotHandled;
  const auto* k1 = static_cast<const CKnotTableKey*>(args.k1);
  CKnotTable* second = k1 ? TableOf(k1->value) : nullptr;
  const double span = k1 ? k1->time - k0.time : 0.0;
  // Two keys at the same time give a span of 0 and so u = 0, which takes the sharing path below
  // instead of dividing by zero.
  const double u = span != 0.0 ? (args.time - k0.time) / span : 0.0;
  if (!second || std::fabs(u) <= 1e-10) {
    if (output.Block() != first) output.ShareFrom(k0.value);
    return kResultOK;
  }
  if (!MakeOwnEmptyTable(output, first->System())) return kResultOutOfMemory;
  CKnotTable* table = TableOf(output);
  CHolder holdFirst(first), holdTable(table, true), holdSecond(second);
  if (!holdFirst.IsHeld() || !holdTable.IsHeld() || !holdSecond.IsHeld()) return kResultOutOfMemory;
  // Knots pair up by index and the longer table's surplus is dropped: 5 and 3 knots give 3.
  const uint32_t n = std::min(first->Count(), second->Count());
  PathKnot work;
  work.Reset();
  for (uint32_t i = 0; i < n; ++i) {
    work.Blend(u, *first->ItemAt(i), *second->ItemAt(i));
    if (!table->Insert(i, &work, 1)) return kResultOutOfMemory;
  }
  return kResultOK;
}
