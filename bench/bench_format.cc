// Whole-file format, as `trevalo format FILE` runs it, of generated modules
// with the factory settings and with every option on; and, for scale, the
// import and export of the same module in the same process.
#include <benchmark/benchmark.h>

#include <sstream>

#include "bench_support.h"
#include "cli/format_command.h"
#include "cli/session.h"
#include "editor/vbe.h"
#include "platform/files.h"

namespace trevalo::bench {
namespace {

void Format(benchmark::State& state, Settings settings) {
  Workspace& w = Workspace::Get();
  const long size = state.range(0);
  const std::string path = w.ModuleFile(size);
  cli::FormatOptions options;
  options.settings = w.SettingsFile(settings);
  options.files = {path};
  for (auto _ : state) {
    std::ostringstream messages;
    cli::Session session(messages, options.settings);
    const std::string bytes = files::ReadBytes(path);
    std::string out = cli::FormatFileBytes(session.vbe(), path, bytes, options);
    benchmark::DoNotOptimize(out.data());
    if (!messages.str().empty()) state.SkipWithError(messages.str().c_str());
  }
  state.counters["lines"] = static_cast<double>(w.ModuleLines(size));
}

void BM_FormatFactory(benchmark::State& state) { Format(state, Settings::kFactory); }
void BM_FormatAllOptions(benchmark::State& state) { Format(state, Settings::kAllOptions); }

// Reading the module file into a component and writing it back out.
void BM_ImportExport(benchmark::State& state) {
  Workspace& w = Workspace::Get();
  const long size = state.range(0);
  const std::string path = w.ModuleFile(size);
  const std::string out_path = w.root() + "/export" + std::to_string(size) + ".bas";
  for (auto _ : state) {
    VBE vbe;
    VBProject& project = vbe.AddProject("Project1", w.root());
    VBComponent& c = project.VBComponents().Import(path);
    c.Export(out_path);
  }
  state.counters["lines"] = static_cast<double>(w.ModuleLines(size));
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (long n : kModuleSizes) b->Arg(n);
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_FormatFactory)->Apply(Sizes);
BENCHMARK(BM_FormatAllOptions)->Apply(Sizes);
BENCHMARK(BM_ImportExport)->Apply(Sizes);

}  // namespace
}  // namespace trevalo::bench

BENCHMARK_MAIN();
