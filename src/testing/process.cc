// Starting a program for the end-to-end tests: posix_spawn on Linux,
// CreateProcessW on Windows, with the same quoting rules the program's own
// command line parser undoes.
#include "testing/process.h"

#include <fstream>
#include <iterator>

#include "platform/files.h"

#ifdef _WIN32
#include "platform/wide.h"
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

// The POSIX branch builds the child's environment from this process's own variables.
extern char** environ;
#endif

namespace trevalo::testing {

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(files::NativePath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file is truncated first, so an earlier run's bytes never remain.
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(files::NativePath(path), std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace

#ifdef _WIN32

namespace {

// One argument as the C runtime's command line parser reads it back:
// quoted when it has blanks or quotes or is empty, a quote escaped with a
// backslash, and the backslashes before a quote (or the closing one) doubled.
std::wstring Quote(const std::wstring& arg) {
  // An argument without blanks or quotes passes unchanged; an empty one needs quotes to survive as
  // an argument at all.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and one more escapes the quote: a\"b becomes
    // "a\\\"b".
    out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, L'\\');
  out += L'"';
  return out;
}

// Variable names are compared ignoring case, as Windows treats them.
bool SameVariable(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

HANDLE OpenInherited(const std::string& path, bool write) {
  // The handle is inheritable so the child receives it through STARTUPINFO; a write handle is
  // created anew, truncating the file.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileW(wide::Widen(path).c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ProcessResult RunProcess(const ProcessOptions& o) {
  ProcessResult r;
  // The environment block: this process's variables but the ones given,
  // then the ones given.
  std::vector<std::wstring> vars;
  if (wchar_t* block = ::GetEnvironmentStringsW()) {
    for (const wchar_t* p = block; *p; p += std::wcslen(p) + 1) {
      const std::wstring entry = p;
      // The "=" search starts at index 1 because Windows entries may begin with "=".
      const std::wstring name = entry.substr(0, entry.find(L'=', 1));
      bool replaced = false;
      // A given name replaces the inherited variable even when its value is empty-optional, so
      // such an entry unsets it.
      for (const auto& [k, v] : o.env) replaced = replaced || SameVariable(name, wide::Widen(k));
      if (!replaced) vars.push_back(entry);
    }
    ::FreeEnvironmentStringsW(block);
  }
  for (const auto& [k, v] : o.env) {
    if (v) vars.push_back(wide::Widen(k + "=" + *v));
  }
  std::wstring env_block;
  for (const auto& v : vars) env_block += v + L'\0';
  // The block ends with a second terminating null after its last entry.
  env_block += L'\0';

  // With no application name, the first quoted token of the command line names the program.
  std::wstring command = Quote(wide::Widen(o.program));
  for (const auto& a : o.args) command += L" " + Quote(wide::Widen(a));

  const std::string in = o.scratch_dir + "/stdin", out = o.scratch_dir + "/stdout",
                    err = o.scratch_dir + "/stderr";
  if (o.input) WriteAll(in, *o.input);
  const HANDLE hin = o.input ? OpenInherited(in, false)
                             : OpenInherited("NUL", false);
  const HANDLE hout = OpenInherited(out, true), herr = OpenInherited(err, true);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = hin;
  si.hStdOutput = hout;
  si.hStdError = herr;
  PROCESS_INFORMATION pi{};
  const std::wstring work = wide::Widen(o.work_dir);
  r.started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                               CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, env_block.data(),
                               work.empty() ? nullptr : work.c_str(), &si, &pi) != 0;
  // The parent closes its copies right after creation; the child keeps its inherited ones.
  for (HANDLE h : {hin, hout, herr}) {
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  }
  // When creation fails, started stays false and no status or output is read.
  if (!r.started) return r;
  ::WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(pi.hProcess, &code);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  r.status = static_cast<int>(code);
  r.out = ReadAll(out);
  r.err = ReadAll(err);
  return r;
}

// Wine is recognised by ntdll exporting wine_get_version.
bool RunningUnderWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

#else

ProcessResult RunProcess(const ProcessOptions& o) {
  ProcessResult r;
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // Any inherited variable whose name is a key of o.env is dropped, so a key without a value
    // unsets it.
    if (!o.env.count(entry.substr(0, entry.find('=')))) env_strings.push_back(entry);
  }
  for (const auto& [k, v] : o.env) {
    if (v) env_strings.push_back(k + "=" + *v);
  }
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::vector<std::string> argv_strings = {o.program};
  argv_strings.insert(argv_strings.end(), o.args.begin(), o.args.end());
  std::vector<char*> argv;
  for (auto& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  // Without input the child reads /dev/null.
  const std::string in = o.input ? o.scratch_dir + "/stdin" : "/dev/null",
                    out = o.scratch_dir + "/stdout", err = o.scratch_dir + "/stderr";
  if (o.input) WriteAll(in, *o.input);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The child changes to work_dir before it starts, when one is given.
  if (!o.work_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, o.work_dir.c_str());
  pid_t pid = 0;
  // A file size limit is inherited by the program; SIGXFSZ ignored makes a
  // write past it fail instead of killing the writer.
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  void (*saved_handler)(int) = SIG_DFL;
  if (o.file_size_limit >= 0) {
    saved_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered; the hard limit stays as it was.
    limited.rlim_cur = static_cast<rlim_t>(o.file_size_limit);
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  const int spawned =
      ::posix_spawnp(&pid, o.program.c_str(), &actions, nullptr, argv.data(), envp.data());
  // The parent gets its own limit and handler back right after the spawn; the child has already
  // inherited the lowered ones.
  if (o.file_size_limit >= 0) {
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, saved_handler);
  }
  posix_spawn_file_actions_destroy(&actions);
  // A failed spawn leaves started false and the other fields at their defaults.
  if (spawned != 0) return r;
  r.started = true;
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A signal death is reported as 128 plus the signal, so SIGKILL (9) gives 137.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = ReadAll(out);
  r.err = ReadAll(err);
  return r;
}

// Only the Windows build can run under Wine.
bool RunningUnderWine() { return false; }

#endif

}  // namespace trevalo::testing
