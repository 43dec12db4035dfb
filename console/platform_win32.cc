#include "console/platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shobjidl.h>

#include <cstdlib>
#include <iostream>
#include <streambuf>
#include <string>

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

// Standard input read from the console with the wide API, as UTF-8: the
// byte API of the console does not deliver letters beyond ASCII.
class console_input : public std::streambuf {
 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    wchar_t wide[1024];
    DWORD read = 0;
    if (!ReadConsoleW(GetStdHandle(STD_INPUT_HANDLE), wide, 1024, &read, nullptr) ||
        read == 0) {
      return traits_type::eof();
    }
    // Ctrl+Z at the start of a line ends the input, as it does for a pipe.
    if (wide[0] == 0x1A) return traits_type::eof();
    buffer_ = narrow(std::wstring(wide, read).c_str());
    setg(buffer_.data(), buffer_.data(), buffer_.data() + buffer_.size());
    return buffer_.empty() ? traits_type::eof() : traits_type::to_int_type(*gptr());
  }

 private:
  std::string buffer_;
};

}  // namespace

void prepare_memory() {}

void prepare_terminal() {
  if (is_console(STD_INPUT_HANDLE)) {
    static console_input input;
    std::cin.rdbuf(&input);
  }
  // UTF-8 in and out, and virtual terminal processing for the escape
  // sequences of the palette and the cursor movements.
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (out != INVALID_HANDLE_VALUE && GetConsoleMode(out, &mode)) {
    SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
}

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
