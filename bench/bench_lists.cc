// The four lists of the list window at project scope: over a project of one
// module of each size, and over projects of many modules (argument -N).
// The component lists cost per component, the others per line: the counter
// "lines" holds components for the first two.
#include <benchmark/benchmark.h>

#include <sstream>

#include "bench_support.h"
#include "cli/session.h"
#include "editor/vbe.h"
#include "lists/component_lists.h"
#include "lists/variable_list.h"

namespace trevalo::bench {
namespace {

template <typename List>
void RunList(benchmark::State& state, List list, bool per_component = false) {
  Workspace& w = Workspace::Get();
  const long size = state.range(0);
  std::ostringstream messages;
  cli::Session session(messages, w.SettingsFile(Settings::kFactory));
  const std::string dir = w.ProjectFor(size);
  VBProject& project = session.LoadProject(dir);
  const std::string name = project.VBComponents().Item(1).Name();
  long lines = 0;
  for (const auto& c : project.VBComponents()) lines += c->CodeModule().CountOfLines();
  long rows = 0;
  for (auto _ : state) {
    ListTable table = list(name);
    rows = table.Rows();
    benchmark::DoNotOptimize(rows);
  }
  if (rows < 2) state.SkipWithError("the list came out empty");
  state.counters["lines"] =
      static_cast<double>(per_component ? project.VBComponents().Count() : lines);
  state.counters["rows"] = static_cast<double>(rows);
}

void BM_ComponentList(benchmark::State& state) {
  RunList(state, [](const std::string&) { return qv_ComponentList(); }, true);
}
void BM_ComponentPropertyList(benchmark::State& state) {
  RunList(
      state, [](const std::string& n) { return qv_ComponentPropertyList(n, 1, kScopeProject); },
      true);
}
void BM_ProcedureNameList(benchmark::State& state) {
  RunList(state, [](const std::string& n) { return qv_ProcedureNameList(n, 1, kScopeProject); });
}
void BM_VariableList(benchmark::State& state) {
  RunList(state, [](const std::string& n) { return qv_VariableList(n, 1, kScopeProject); });
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (long n : kModuleSizes) b->Arg(n);
  for (int m : kProjectModuleCounts) b->Arg(-m);
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ComponentList)->Apply(Sizes);
BENCHMARK(BM_ComponentPropertyList)->Apply(Sizes);
BENCHMARK(BM_ProcedureNameList)->Apply(Sizes);
BENCHMARK(BM_VariableList)->Apply(Sizes);

}  // namespace
}  // namespace trevalo::bench

BENCHMARK_MAIN();
