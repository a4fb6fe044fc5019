// Import and export of every module of a project: the project of many
// modules (argument -N) and projects of one module of each size.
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
  const std::string dir = w.ProjectFor(size);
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

void Sizes(benchmark::internal::Benchmark* b) {
  for (long n : kModuleSizes) b->Arg(n);
  for (int m : kProjectModuleCounts) b->Arg(-m);
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ImportExportProject)->Apply(Sizes);

}  // namespace
}  // namespace trevalo::bench

BENCHMARK_MAIN();
