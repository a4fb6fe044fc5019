// Undo snapshot and restore of one large procedure: its lines saved to the
// undo store and put back, in modules of each size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <sstream>

#include "bench_support.h"
#include "cli/session.h"
#include "editor/vbe.h"
#include "formatter/locator.h"
#include "undo/undo_store.h"

namespace trevalo::bench {
namespace {

void BM_UndoSnapshotRestore(benchmark::State& state) {
  Workspace& w = Workspace::Get();
  const long size = state.range(0);
  // The procedure is as large as the module allows, kUndoProcedureLines at most.
  const long proc_lines = std::min(kUndoProcedureLines, size * 9 / 10);
  long body = 0;
  const std::string dir = w.BigProcedureProject(size, proc_lines, &body);
  std::ostringstream messages;
  cli::Session session(messages, w.SettingsFile(Settings::kFactory));
  VBProject& project = session.LoadProject(dir);
  VBComponent& c = project.VBComponents().Item(1);
  session.Activate(c, body);
  qv_ResetUndoStore();
  const std::string before = c.CodeModule().Lines(1, c.CodeModule().CountOfLines());
  if (!qv_ModuleProcInfo(c.Name(), body) || ModuleProcInfo.ProcName != kBigProcedure) {
    state.SkipWithError("the large procedure was not found");
    return;
  }
  const long lines = ModuleProcInfo.LastLine - ModuleProcInfo.FirstLine + 1;
  for (auto _ : state) {
    qv_SaveUndo();
    qv_Undo();
  }
  if (c.CodeModule().Lines(1, c.CodeModule().CountOfLines()) != before) {
    state.SkipWithError("undo did not give the module back as it was");
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["module_lines"] = static_cast<double>(c.CodeModule().CountOfLines());
}

BENCHMARK(BM_UndoSnapshotRestore)->Arg(1000)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trevalo::bench

BENCHMARK_MAIN();
