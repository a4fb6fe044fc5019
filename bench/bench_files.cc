// Import and export of every module of a project: the project of many
// modules (argument 0) and projects of one module of each size.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_support.h"
#include "editor/vbe.h"
#include "platform/files.h"

namespace trevalo::bench {
namespace {

void BM_ImportExportProject(benchmark::State& state) {
  Workspace& w = Workspace::Get();
  const long size = state.range(0);
  const std::string dir = size == 0 ? w.ManyModulesProject() : w.SingleModuleProject(size);
  const std::string out = w.root() + "/exported" + std::to_string(size);
  std::filesystem::create_directories(out);
  const std::vector<std::string> paths = files::ListFiles(dir);
  long lines = 0;
  for (auto _ : state) {
    VBE vbe;
    VBProject& project = vbe.AddProject("Project1", dir);
    for (const std::string& p : paths) project.VBComponents().Import(p);
    lines = 0;
    for (const auto& c : project.VBComponents()) {
      c->Export(out + "/" + c->Name() + ".bas");
      lines += c->CodeModule().CountOfLines();
    }
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["modules"] = static_cast<double>(paths.size());
}

BENCHMARK(BM_ImportExportProject)
    ->Arg(1000)->Arg(10000)->Arg(60000)->Arg(0)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trevalo::bench

BENCHMARK_MAIN();
