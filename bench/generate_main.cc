// Writes the generated benchmark modules and settings files into a folder, so
// the command line can be run on them (output comparisons, peak memory, start
// time, formatting many files): Gen1k/10k/60k.bas, One.bas (a module of one
// line), project200/ (200 modules of about 340 lines, as the project
// benchmarks use), factory.ini and all-options.ini.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "bench_support.h"
#include "module_generator.h"

namespace {

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: trevalo_bench_generate SOURCE_DIR OUT_DIR\n";
    return 2;
  }
  const std::string source = argv[1], out = argv[2];
  using namespace trevalo::bench;
  try {
    const struct {
      const char* name;
      long lines;
    } sizes[] = {{"Gen1k", 1000}, {"Gen10k", 10000}, {"Gen60k", 60000}};
    for (const auto& s : sizes) {
      GeneratedModule m = GenerateModule(s.name, s.lines, static_cast<unsigned>(s.lines));
      Write(out + "/" + s.name + ".bas", FileBytes(m));
    }
    Write(out + "/One.bas", "Attribute VB_Name = \"One\"\r\nSub One(): End Sub\r\n");
    const std::string project = out + "/project200";
    std::filesystem::create_directories(project);
    for (int i = 1; i <= 200; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "Mod%03d", i);
      GeneratedModule m = GenerateModule(name, kProjectModuleLines, 1000u + i);
      Write(project + "/" + name + ".bas", FileBytes(m));
    }
    Write(out + "/factory.ini", FactorySettings(source));
    Write(out + "/all-options.ini", AllOptionsSettings(source));
  } catch (const std::exception& e) {
    std::cerr << "trevalo_bench_generate: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
