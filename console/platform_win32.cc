#include "console/platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shobjidl.h>

#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>

#include "console/console_win32.h"

namespace vornal {

const char platform_separator = '\\';

namespace {

std::wstring widen(const std::string& text) {
  if (text.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(),
                              static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                      wide.data(), n);
  return wide;
}

std::string narrow(const wchar_t* wide) {
  int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr,
                              nullptr);
  if (n <= 1) return std::string();
  std::string text(static_cast<size_t>(n - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), n, nullptr, nullptr);
  return text;
}

bool is_console(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

// The console as the program found it: its code pages, and the modes and
// colours of the standard handles that are consoles.
struct console_found {
  UINT input_code_page = 0;
  UINT output_code_page = 0;
  struct handle_state {
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool console = false;
    DWORD mode = 0;
    bool screen = false;  // an output: `attributes` hold its colours
    WORD attributes = 0;
  };
  handle_state handles[3];
};

console_found found;
HANDLE interrupted = nullptr;

void remember_console() {
  found.input_code_page = GetConsoleCP();
  found.output_code_page = GetConsoleOutputCP();
  const DWORD which[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int i = 0; i < 3; ++i) {
    console_found::handle_state& state = found.handles[i];
    state.handle = GetStdHandle(which[i]);
    state.console = GetConsoleMode(state.handle, &state.mode) != 0;
    CONSOLE_SCREEN_BUFFER_INFO info;
    state.screen = state.console && GetConsoleScreenBufferInfo(state.handle, &info);
    if (state.screen) state.attributes = info.wAttributes;
  }
}

// Gives the console back as it was found; writers change nothing after.
// The caller holds the console lock.
void restore_console() {
  console_stopped = true;
  if (found.input_code_page != 0) SetConsoleCP(found.input_code_page);
  if (found.output_code_page != 0) SetConsoleOutputCP(found.output_code_page);
  for (const console_found::handle_state& state : found.handles) {
    if (!state.console) continue;
    SetConsoleMode(state.handle, state.mode);
    if (state.screen) SetConsoleTextAttribute(state.handle, state.attributes);
  }
}

// At the end of main or of exit(): what was printed goes out, then the
// console is given back. After Ctrl+C the handler has given it back
// already, and the thread that printed may have been ended holding the
// lock: nothing is done then.
void restore_at_exit() {
  if (console_stopped) return;
  std::cout.flush();
  std::cerr.flush();
  std::lock_guard<std::mutex> lock(console_lock());
  restore_console();
}

// Ctrl+C, Ctrl+Break, or the window closing: the console is given back,
// and the default handler then ends the program.
BOOL WINAPI on_console_event(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    {
      std::lock_guard<std::mutex> lock(console_lock());
      restore_console();
    }
    if (interrupted != nullptr) SetEvent(interrupted);
  }
  return FALSE;
}

}  // namespace

void prepare_memory() {}

void prepare_terminal() {
  remember_console();
  std::atexit(restore_at_exit);
  interrupted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(on_console_event, TRUE);
  // The buffers are never freed: the standard streams may use them until
  // the very end of the program.
  if (found.handles[0].console) {
    std::cin.rdbuf(new console_reader(found.handles[0].handle, interrupted));
  }
  if (found.handles[1].screen) std::cout.rdbuf(new console_writer(found.handles[1].handle));
  if (found.handles[2].screen) std::cerr.rdbuf(new console_writer(found.handles[2].handle));
}

bool console_closes_with_program() {
  if (!is_console(STD_INPUT_HANDLE)) return false;
  DWORD processes[4];
  return GetConsoleProcessList(processes, 4) == 1;
}

bool answers_typed() { return is_console(STD_INPUT_HANDLE); }

void clear_screen() {
  std::system("cls");
}

folder_choice choose_folder(const std::string& title) {
  folder_choice choice;
  // Answers piped in: nobody would see a dialog, so the console asks.
  if (!is_console(STD_INPUT_HANDLE)) return choice;
  HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED |
                                             COINIT_DISABLE_OLE1DDE);
  IFileOpenDialog* dialog = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_FileOpenDialog, nullptr,
                                CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(&dialog));
  if (SUCCEEDED(hr)) {
    DWORD options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
    std::wstring wide_title = widen(title);
    dialog->SetTitle(wide_title.c_str());
    wchar_t cwd[MAX_PATH];
    if (GetCurrentDirectoryW(MAX_PATH, cwd) > 0) {
      IShellItem* start = nullptr;
      if (SUCCEEDED(SHCreateItemFromParsingName(cwd, nullptr,
                                                IID_IShellItem,
                                                reinterpret_cast<void**>(&start)))) {
        dialog->SetFolder(start);
        start->Release();
      }
    }
    hr = dialog->Show(GetConsoleWindow());
    if (SUCCEEDED(hr)) {
      IShellItem* item = nullptr;
      if (SUCCEEDED(dialog->GetResult(&item))) {
        PWSTR path = nullptr;
        if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
          choice.result = folder_choice::chosen;
          choice.path = narrow(path);
          CoTaskMemFree(path);
        }
        item->Release();
      }
    } else if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED)) {
      choice.result = folder_choice::cancelled;
    }
    dialog->Release();
  }
  if (SUCCEEDED(init)) CoUninitialize();
  return choice;
}

bool is_listable_folder(const std::string& path) {
  if (path.empty()) return false;
  std::wstring pattern = widen(path);
  if (pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  return true;
}

}  // namespace vornal
