// The procedure locator asked for every line of a module, as the passes and
// the lists ask it.
#include <benchmark/benchmark.h>

#include <sstream>

#include "bench_support.h"
#include "cli/session.h"
#include "editor/vbe.h"
#include "formatter/locator.h"

namespace trevalo::bench {
namespace {

void BM_LocatorEveryLine(benchmark::State& state) {
  Workspace& w = Workspace::Get();
  const long size = state.range(0);
  std::ostringstream messages;
  cli::Session session(messages, w.SettingsFile(Settings::kFactory));
  VBProject& project = session.LoadProject(w.SingleModuleProject(size));
  const std::string name = project.VBComponents().Item(1).Name();
  const long lines = project.VBComponents().Item(1).CodeModule().CountOfLines();
  long found = 0;
  for (auto _ : state) {
    found = 0;
    for (long line = 1; line <= lines; ++line) found += qv_ModuleProcInfo(name, line);
  }
  if (found == 0) state.SkipWithError("the locator found no procedure");
  state.counters["lines"] = static_cast<double>(lines);
}

BENCHMARK(BM_LocatorEveryLine)->Arg(1000)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trevalo::bench

BENCHMARK_MAIN();
