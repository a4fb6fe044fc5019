// The benchmarks' private folder of generated projects.
#include "bench_support.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string_view>
#include <thread>

#ifndef TREVALO_SOURCE_DIR
#error "TREVALO_SOURCE_DIR must name the source tree"
#endif

namespace trevalo::bench {

namespace fs = std::filesystem;

namespace {

// Opens in binary mode so the CR LF line ends and code-page bytes reach the file unchanged; a
// failed open or write leaves the stream bad, and that throws.
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Filled only when SingleModuleProject generates a module, keyed by the requested size. The value
// is the generator's code_lines, which can exceed the requested size because generation stops only
// after the procedure that reaches it.
std::map<long, long> g_lines;  // module size -> actual code lines

}  // namespace

Workspace& Workspace::Get() {
  // Made on the first call and never destroyed; the folder is removed by the exit handler that the
  // constructor registers.
  static Workspace* w = new Workspace();
  return *w;
}

Workspace::Workspace() {
  const char* tmp = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp.
  std::string base = tmp && *tmp ? tmp : "/tmp";
  std::string pattern = base + "/trevalo-bench-XXXXXX";
  // mkdtemp rewrites the XXXXXX in place, so it needs a writable, NUL-terminated copy of the
  // pattern.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("cannot make a folder in " + base);
  root_ = buf.data();
  fs::create_directory(root_ + "/tmp");
  // The workspace folder was already made under the old TMPDIR; from here on the process sees the
  // workspace's own tmp folder.
  setenv("TMPDIR", (root_ + "/tmp").c_str(), 1);
  // atexit takes a plain function pointer, so the lambda cannot capture and the path is kept in a
  // static that outlives main. remove_all gets an error_code so a failure during exit is reported
  // there and does not throw.
  static std::string to_remove = root_;
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(to_remove, ec);
  });
  Write(root_ + "/factory.ini", FactorySettings(TREVALO_SOURCE_DIR));
  Write(root_ + "/all-options.ini", AllOptionsSettings(TREVALO_SOURCE_DIR));
  // The settings reader trusts what it read only for a file that has stood
  // unchanged a little while; a file written this very moment is read afresh
  // at every command, which is not what an installed settings file sees.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
}

// Any value other than kFactory names the all-options file.
std::string Workspace::SettingsFile(Settings which) {
  return root_ + (which == Settings::kFactory ? "/factory.ini" : "/all-options.ini");
}

std::string Workspace::SingleModuleProject(long lines) {
  std::string dir = root_ + "/single" + std::to_string(lines);
  // Generated only when the folder is missing, so each size is written once per process. Seeding
  // with the size gives the same module for the same size on every run.
  if (!fs::exists(dir)) {
    fs::create_directory(dir);
    GeneratedModule m = GenerateModule("Gen" + std::to_string(lines), lines,
                                       static_cast<unsigned>(lines));
    g_lines[lines] = m.code_lines;
    Write(dir + "/" + m.name + ".bas", FileBytes(m));
  }
  return dir;
}

std::string Workspace::ModuleFile(long lines) {
  // Repeats the "Gen" + size name used when generating; 10000 gives single10000/Gen10000.bas.
  return SingleModuleProject(lines) + "/Gen" + std::to_string(lines) + ".bas";
}

long Workspace::ModuleLines(long lines) {
  // Called for its side effect: generating the module is what fills g_lines for this size.
  SingleModuleProject(lines);
  return g_lines[lines];
}

std::string Workspace::ManyModulesProject(int modules) {
  std::string dir = root_ + "/project" + std::to_string(modules);
  if (!fs::exists(dir)) {
    fs::create_directory(dir);
    for (int i = 1; i <= modules; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "Mod%03d", i);
      // The names Mod001, Mod002, ... and the seeds 1000 + i are the same as in generate_main's
      // project200, so both produce the same modules.
      GeneratedModule m = GenerateModule(name, kProjectModuleLines, 1000u + i);
      Write(dir + "/" + name + ".bas", FileBytes(m));
    }
  }
  return dir;
}

std::string Workspace::ProjectFor(long arg) {
  // A negative argument is a module count: -200 gives project200 with 200 modules, while 1000
  // gives single1000.
  return arg < 0 ? ManyModulesProject(static_cast<int>(-arg)) : SingleModuleProject(arg);
}

std::string Workspace::BigProcedureProject(long lines, long proc_lines, long* first_line) {
  std::string dir = root_ + "/big" + std::to_string(lines) + "_" + std::to_string(proc_lines);
  // Generated on every call, even when the folder already exists, because the scan below needs the
  // module text to find the declaration line.
  GeneratedModule m = GenerateModuleWithBigProcedure("Big" + std::to_string(lines), lines,
                                                     proc_lines, kBigProcedure,
                                                     static_cast<unsigned>(lines + 7));
  if (!fs::exists(dir)) {
    fs::create_directory(dir);
    Write(dir + "/" + m.name + ".bas", FileBytes(m));
  }
  // The procedure's declaration line, in the module's code lines (the
  // file's first line is the hidden VB_Name attribute).
  long line = 0;
  std::size_t pos = m.utf8.find("\r\n") + 2;
  while (pos < m.utf8.size()) {
    std::size_t end = m.utf8.find("\r\n", pos);
    ++line;
    std::string_view text(m.utf8.data() + pos, end - pos);
    // A line counts only when it begins with Public or Private and holds " BigProc(". This matches
    // the declaration but not the "' " comment line that may precede it.
    if ((text.starts_with("Public ") || text.starts_with("Private ")) &&
        text.find(std::string(" ") + kBigProcedure + "(") != std::string_view::npos) {
      *first_line = line;
    }
    pos = end + 2;
  }
  return dir;
}

}  // namespace trevalo::bench
