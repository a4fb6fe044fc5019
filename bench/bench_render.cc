// Loading a module with the editor's rendering against loading it without:
// rendering runs on every line of every module loaded, so it must stay
// within a small factor of the load itself. Measured on the generated
// modules as written (messy) and once rendered (as a project the editor
// saved looks).
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>

#include "bench_support.h"
#include "editor/vbe.h"
#include "platform/files.h"

namespace trevalo::bench {
namespace {

// The module's bytes; rendered once beforehand when `rendered`.
const std::string& ModuleBytes(long lines, bool rendered) {
  static std::map<std::pair<long, bool>, std::string> cache;
  auto it = cache.find({lines, rendered});
  if (it != cache.end()) return it->second;
  std::string bytes = files::ReadBytes(Workspace::Get().ModuleFile(lines));
  if (rendered) {
    VBE vbe;
    VBProject& p = vbe.AddProject("Project1", Workspace::Get().root());
    bytes = p.VBComponents().LoadBytes(bytes, "M.bas", Workspace::Get().root()).ExportText();
  }
  return cache.emplace(std::make_pair(lines, rendered), std::move(bytes)).first->second;
}

// Arguments: module lines, rendering (0 none, 1 vbe), input (0 as written, 1 rendered).
void BM_LoadModule(benchmark::State& state) {
  const long lines = state.range(0);
  const RenderMode mode = state.range(1) ? RenderMode::kVbe : RenderMode::kNone;
  const std::string& bytes = ModuleBytes(lines, state.range(2) != 0);
  const std::string folder = Workspace::Get().root();
  for (auto _ : state) {
    VBE vbe;
    vbe.SetRendering(mode);
    VBProject& p = vbe.AddProject("Project1", folder);
    VBComponent& c = p.VBComponents().LoadBytes(bytes, "M.bas", folder);
    benchmark::DoNotOptimize(c.CodeModule().CountOfLines());
  }
  state.counters["lines"] = static_cast<double>(Workspace::Get().ModuleLines(lines));
}

void Args(benchmark::internal::Benchmark* b) {
  for (long n : kModuleSizes) {
    for (int input : {0, 1}) {
      for (int mode : {0, 1}) b->Args({n, mode, input});
    }
  }
  b->ArgNames({"lines", "render", "prerendered"});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_LoadModule)->Apply(Args);

}  // namespace
}  // namespace trevalo::bench

BENCHMARK_MAIN();
