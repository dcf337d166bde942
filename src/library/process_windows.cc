// The process of the t3dconv command on Windows: its arguments come from
// the system's UTF-16 command line, its wildcards are matched by the
// system, and its console is written in UTF-16.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "library/file_system.h"
#include "library/process.h"
#include "library/windows_api.h"

namespace t3d {

namespace {

// Messages reach a console as UTF-16 (SendToConsole), but the map of "-"
// goes there as the bytes it is: UTF-8 shows right only in code page 65001,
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

std::optional<std::string> SystemCommandLine() { return Narrow(::GetCommandLineW()); }

std::vector<WildcardMatch> FindWildcardMatches(const std::string& pattern) {
  std::vector<WildcardMatch> matches;
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileExW(SystemPath(pattern).c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return matches;
  do {
    const bool hidden = (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
    matches.push_back({Narrow(found.cFileName), hidden});
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return matches;
}

namespace {

ConsoleWrite Refused(DWORD error) {
  const bool nobody_reads = error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA ||
                            error == ERROR_PIPE_NOT_CONNECTED || error == ERROR_INVALID_HANDLE;
  return {nobody_reads ? ConsoleWrite::Outcome::kNobodyReads : ConsoleWrite::Outcome::kFailed,
          Describe(error)};
}

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return ::GetConsoleMode(handle, &mode) != 0;
}

// Text for a console goes as UTF-16, which every console shows whatever its
// code page (bytes of UTF-8 show right only in code page 65001, and older
// consoles miscount them there).
ConsoleWrite WriteToConsole(HANDLE console, std::string_view text) {
  const std::wstring wide = Widen(std::string(text));
  std::wstring_view rest = wide;
  while (!rest.empty()) {
    // A console takes a few thousand characters at a time, and a pair of
    // surrogates only whole.
    size_t chunk = std::min<size_t>(rest.size(), 8192);
    if (chunk < rest.size() && IS_HIGH_SURROGATE(rest[chunk - 1])) --chunk;
    DWORD written = 0;
    if (!::WriteConsoleW(console, rest.data(), static_cast<DWORD>(chunk), &written, nullptr)) {
      return Refused(::GetLastError());
    }
    if (written == 0) return Refused(ERROR_WRITE_FAULT);
    rest.remove_prefix(written);
  }
  return {};
}

bool IsModifierKey(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return true;
  }
  return false;
}

}  // namespace

ConsoleWrite SendToConsole(Console stream, std::string_view text) {
  HANDLE handle = StandardHandle(stream == Console::kOut ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == INVALID_HANDLE_VALUE) return Refused(ERROR_INVALID_HANDLE);
  if (IsConsole(handle)) return WriteToConsole(handle, text);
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

ConsoleState InspectConsole() {
  ConsoleState state;
  DWORD processes[4];
  // The count of all attached processes, even when more than fit.
  state.attached_processes = ::GetConsoleProcessList(processes, 4);
  state.stdout_is_console = IsConsole(StandardHandle(STD_OUTPUT_HANDLE));
  return state;
}

bool StandardOutputIsTerminal() { return IsConsole(StandardHandle(STD_OUTPUT_HANDLE)); }

void WaitForKeyPress(std::string_view prompt) {
  // The console's own input, even when standard input is something else.
  HANDLE input = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
  if (input == INVALID_HANDLE_VALUE) return;
  // Keys pressed during the run must not close the window at once; a
  // modifier alone, as in Alt+Tab to another window, must not either.
  ::FlushConsoleInputBuffer(input);
  SendToConsole(Console::kOut, prompt);
  INPUT_RECORD record;
  DWORD read = 0;
  while (::ReadConsoleInputW(input, &record, 1, &read) && read == 1) {
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    if (record.EventType == KEY_EVENT && key.bKeyDown && !IsModifierKey(key.wVirtualKeyCode)) break;
  }
  ::CloseHandle(input);
}

}  // namespace t3d
