// The VBA storage's compression on realistic module text: a generated module
// of about 10k lines as Office stores it (CP932, CR LF), compressed and
// decompressed whole. Throughput is reported as bytes_per_second.
#include <benchmark/benchmark.h>

#include "module_generator.h"
#include "office/ovba_compression.h"

namespace trevalo::bench {
namespace {

const std::string& ModuleText() {
  static const std::string text = FileBytes(GenerateModule("Module1", 10000, 7));
  return text;
}

void BM_OvbaCompress(benchmark::State& state) {
  const std::string& text = ModuleText();
  std::size_t packed = 0;
  for (auto _ : state) {
    const std::string out = office::OvbaCompress(text);
    packed = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["ratio"] = static_cast<double>(packed) / static_cast<double>(text.size());
}

void BM_OvbaDecompress(benchmark::State& state) {
  const std::string& text = ModuleText();
  const std::string packed = office::OvbaCompress(text);
  for (auto _ : state) {
    const std::string out = office::OvbaDecompress(packed, "bench");
    benchmark::DoNotOptimize(out.data());
  }
  // Measured on the text given back, as a module's size is read.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_OvbaCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OvbaDecompress)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trevalo::bench

BENCHMARK_MAIN();
