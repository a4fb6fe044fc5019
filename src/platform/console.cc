// Standard streams and arguments: nothing to do on Linux; on Windows binary
// streams, a UTF-8 console and the wide command line.
#include "platform/console.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>

#include "platform/wide.h"  // windows.h, before shellapi.h
#include <shellapi.h>
#endif

namespace trevalo::console {

#ifdef _WIN32

namespace {

UINT saved_output_cp = 0;

void RestoreOutputCodepage() {
  if (saved_output_cp != 0) ::SetConsoleOutputCP(saved_output_cp);
}

bool IsConsole(DWORD which) {
  const HANDLE h = ::GetStdHandle(which);
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode);
}

}  // namespace

void Prepare() {
  // Output must be the exact bytes of a module file: redirected to a file,
  // text mode would add a CR before every LF.
  ::_setmode(::_fileno(stdin), _O_BINARY);
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  // Messages are UTF-8; a console shows them as such only with its output
  // code page set so. The user's code page is put back at the end.
  if ((IsConsole(STD_OUTPUT_HANDLE) || IsConsole(STD_ERROR_HANDLE)) &&
      ::GetConsoleOutputCP() != CP_UTF8) {
    saved_output_cp = ::GetConsoleOutputCP();
    if (::SetConsoleOutputCP(CP_UTF8)) {
      std::atexit(RestoreOutputCodepage);
    } else {
      saved_output_cp = 0;
    }
  }
}

std::vector<std::string> Arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wargv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wargv == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> args;
  args.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) args.push_back(wide::Narrow(wargv[i]));
  ::LocalFree(wargv);
  return args;
}

#else

void Prepare() {}

std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

#endif

}  // namespace trevalo::console
