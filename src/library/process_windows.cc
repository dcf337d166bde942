// The process of the t3dconv command on Windows: its arguments come from
// the system's UTF-16 command line, and its console is switched to UTF-8.
#include "library/process.h"

// windows.h (through windows_api.h) comes before the headers that build on it.
// clang-format off
#include "library/windows_api.h"
#include <shellapi.h>
// clang-format on
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "library/file_system.h"

namespace t3d {

namespace {

// Console text is UTF-8; a console shows it as such only in code page 65001,
// which is set for the run and given back at its end.
UINT console_code_page = 0;

void RestoreConsoleCodePage() { ::SetConsoleOutputCP(console_code_page); }

void UseUtf8Console() {
  DWORD mode;
  if (!::GetConsoleMode(StandardHandle(STD_OUTPUT_HANDLE), &mode) &&
      !::GetConsoleMode(StandardHandle(STD_ERROR_HANDLE), &mode)) {
    return;  // no console: the bytes go to files or pipes as they are
  }
  console_code_page = ::GetConsoleOutputCP();
  if (console_code_page != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) std::atexit(RestoreConsoleCodePage);
}

}  // namespace

void ReadyProcess() {
  for (FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
  UseUtf8Console();
  RemoveTemporaryFilesWhenInterrupted();
}

std::vector<std::string> ProgramArguments(int /*argc*/, char** /*argv*/) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!wide) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Narrow(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

namespace {

ConsoleWrite Refused(DWORD error) {
  const bool nobody_reads = error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA ||
                            error == ERROR_PIPE_NOT_CONNECTED || error == ERROR_INVALID_HANDLE;
  return {nobody_reads ? ConsoleWrite::Outcome::kNobodyReads : ConsoleWrite::Outcome::kFailed,
          Describe(error)};
}

}  // namespace

ConsoleWrite SendToConsole(Console stream, std::string_view text) {
  HANDLE handle = StandardHandle(stream == Console::kOut ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == INVALID_HANDLE_VALUE) return Refused(ERROR_INVALID_HANDLE);
  while (!text.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size(), DWORD{1} << 30));
    DWORD written = 0;
    if (!::WriteFile(handle, text.data(), chunk, &written, nullptr)) return Refused(::GetLastError());
    // No byte taken and no error: the device has no room left.
    if (written == 0) return Refused(ERROR_DISK_FULL);
    text.remove_prefix(written);
  }
  return {};
}

}  // namespace t3d
