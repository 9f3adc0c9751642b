#include "tests/support/Process.h"

#include <atomic>
#include <stdexcept>

#include "Common/text/Convert.h"
#include "Platform/ScopeExit.h"
#include "tests/support/Sandbox.h"

namespace {

CStringW NewOutputStem() {
  static std::atomic<int> count;
  return FormatText(L"%schild%d", GetExeFolder(), ++count);
}

CFileHandle CreateInheritedFile(const CStringW& path) {
  SECURITY_ATTRIBUTES inherited{sizeof(inherited), nullptr, TRUE};
  return CFileHandle(CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, 0, nullptr));
}

TProcessResult CollectResult(int exitCode, const CStringW& stem) {
  return {exitCode, GetFile(stem + L".out"), GetFile(stem + L".err")};
}

}  // namespace

CChildProcess::CChildProcess(CStringW commandLine) : m_outputStem(NewOutputStem()) {
  const CFileHandle output = CreateInheritedFile(m_outputStem + L".out");
  const CFileHandle errors = CreateInheritedFile(m_outputStem + L".err");
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = output.Get();
  startup.hStdError = errors.Get();

  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.GetBuffer(0), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    throw std::runtime_error("Cannot start " + WideToUtf8(commandLine));
  }
  const CHandle thread(process.hThread);
  m_process.Reset(process.hProcess);
}

TProcessResult CChildProcess::Wait() const {
  WaitForSingleObject(m_process.Get(), INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(m_process.Get(), &exitCode);
  return CollectResult(static_cast<int>(exitCode), m_outputStem);
}

TProcessResult RunUnixTool(const std::vector<std::string>& arguments) {
  const CStringW stem = NewOutputStem();
  const std::string unixStem = UnixPath(stem);
  std::vector<const char*> command{"/bin/sh", "-c", R"("$@" >"$0.out" 2>"$0.err")", unixStem.c_str()};
  for (const std::string& argument : arguments) command.push_back(argument.c_str());
  command.push_back(nullptr);

  using Spawn = LONG WINAPI(const char* const* command, int wait);
  const auto spawn = FindExport<Spawn>(GetModuleHandleW(L"ntdll"), "__wine_unix_spawnvp");
  return CollectResult(spawn(command.data(), TRUE), stem);
}

std::string UnixPath(const CStringW& path) {
  const auto convert = FindExport<char*(const wchar_t*)>(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name");
  char* const unixPath = convert(path);
  if (!unixPath) throw std::runtime_error("No such folder: " + WideToUtf8(path));
  const CScopeExit release([&] { HeapFree(GetProcessHeap(), 0, unixPath); });
  return unixPath;
}
