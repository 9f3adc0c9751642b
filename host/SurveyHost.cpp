/*
 * Parses the arguments, loads the plug-in, gives it this host and its module handle, and sends it
 * one request. Answers come through the callback, which prints each as it arrives, or as the
 * returned response, which is printed only if the callback never ran. The request's destructor
 * signals an event, and waiting for that event is how the host learns that the command has ended.
 * The formatter is a global that must be set before the request is sent, since the callback may
 * need it at once.
 */
#include "host/SurveyHost.h"

#include <atomic>
#include <memory>
#include <optional>

#include "Platform/Handle.h"
#include "PluginApi/IPlugin.h"
#include "host/Console.h"
#include "host/Report.h"

namespace {

constexpr DWORD kWorkerTimeoutMs = 180'000;

constexpr wchar_t kUsage[] =
    LR"(usage: SurveyHost [COMMAND] [--json] [--async]

Loads Plugins\DeviceSurveyor.dll, sends it one command and prints the answers.

  Get-HardwareInfo         all nine categories of hardware (the default)
  Get-MemoryInfo           the memory alone
  Get-RealTimeState        the system disk's size, use, hours and temperature
  get-OptimizeCandidates   the system disk's used ratio
  Get-Capability           whether the plug-in is available

  --json    one line of JSON per response
  --async   run the command on a worker thread of the plug-in; Get-MemoryInfo
            and Get-Capability have no way to answer from there

Exit code: 0 answered, 1 not answered, 2 bad arguments.
)";

struct TOptions {
  std::optional<CStringW> command;
  bool json = false;
  bool async = false;
  bool help = false;
};

// A callback gets no context, so what it needs is global.
CStringW (*g_formatResponse)(const CResponse&) = FormatAsText;
std::atomic<bool> g_calledBack = false;

// This host has loaded no other plug-in and has no configuration.
class CPluginHost final : public IPluginHost {
 public:
  IPlugin* FindPlugin(const wchar_t*) override { return nullptr; }
  const char* GetConfigSection(const char*) override { return nullptr; }
};

// The plug-in deletes a request when it is done with it, whether it has answered or not.
class CWatchedRequest final : public CRequest {
 public:
  explicit CWatchedRequest(HANDLE done) : m_done(done) {}
  ~CWatchedRequest() override { SetEvent(m_done); }

 private:
  HANDLE m_done;
};

EExitCode Fail(EExitCode code, const CStringW& message) {
  PrintError(L"SurveyHost: " + message + L"\n");
  return code;
}

// Switches may come in any order and may repeat. The first argument without a leading dash becomes
// the command and a second one is refused. The error is printed here, so the caller only has to
// return the exit code.
std::optional<TOptions> ParseOptions(const std::vector<CStringW>& arguments) {
  TOptions options;
  for (const CStringW& argument : arguments) {
    if (argument == L"--json") {
      options.json = true;
    } else if (argument == L"--async") {
      options.async = true;
    } else if (argument == L"--help" || argument == L"-h" || argument == L"/?") {
      options.help = true;
    } else if (argument.Left(1) != L"-" && !options.command) {
      options.command = argument;
    } else {
      Fail(kExitBadArguments, FormatText(L"unexpected argument \"%s\"; try --help", argument));
      return std::nullopt;
    }
  }
  return options;
}

// Takes ownership of the response and deletes it after printing; null prints nothing.
void PrintAndDelete(CResponse* response) {
  const std::unique_ptr<CResponse> owned(response);
  if (owned) Print(g_formatResponse(*owned));
}

void OnResponse(CResponse* response) {
  g_calledBack = true;
  PrintAndDelete(response);
}

EExitCode SendCommand(IPlugin& plugin, const TOptions& options) {
  // Static, because a worker that outlasts the wait still signals it.
  static const CHandle done(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  // Kept apart from the request, which may already be deleted when the messages below need the
  // name.
  const CStringW command = options.command.value_or(L"Get-HardwareInfo");

  auto request = std::make_unique<CWatchedRequest>(done.Get());
  request->firstEcho = 1;
  request->secondEcho = 1;
  request->asynchronous = options.async ? CRequest::kAsynchronous : 0;
  request->command = command;

  g_formatResponse = options.json ? FormatAsJson : FormatAsText;
  // Nobody else talks to the plug-in, so it accepts the request.
  CResponse* const result = plugin.HandleAppRequest(request.release(), OnResponse, 0);
  // This serves the synchronous case too: a request deleted during the call has already set the
  // event, so the wait returns at once.
  if (WaitForSingleObject(done.Get(), kWorkerTimeoutMs) != WAIT_OBJECT_0) {
    plugin.Stop();
    return Fail(kExitNotAnswered, FormatText(L"\"%s\" did not end within %u s", command, kWorkerTimeoutMs / 1000));
  }

  // PrintAndDelete has freed that response, so using the result here would free it a second time.
  if (g_calledBack) return kExitAnswered;  // The result, if any, is the last response again.
  if (!result) {
    return Fail(kExitNotAnswered, FormatText(L"no answer to \"%s\"%s; --help lists the commands", command,
                                             options.async ? L" on a worker thread" : L""));
  }
  PrintAndDelete(result);
  return kExitAnswered;
}

}  // namespace

EExitCode RunSurveyHost(const CStringW& pluginPath, const std::vector<CStringW>& arguments) {
  const std::optional<TOptions> options = ParseOptions(arguments);
  if (!options) return kExitBadArguments;
  if (options->help) {
    Print(kUsage);
    return kExitAnswered;
  }

  // Stays in scope until SendCommand has returned, because the plug-in's code lives in this
  // module.
  const CModuleHandle module(LoadLibraryW(pluginPath));
  if (!module) {
    // Read at once, before another call can replace the thread's last error.
    const DWORD error = GetLastError();
    return Fail(kExitNotAnswered, FormatText(L"cannot load %s (Windows error %u)", pluginPath, error));
  }
  const auto getInstance = FindExport<decltype(GetPluginInstance)>(module.Get(), "GetPluginInstance");
  IPlugin* const plugin = getInstance ? getInstance() : nullptr;
  if (!plugin) return Fail(kExitNotAnswered, pluginPath + L" is not a TideWatch plug-in");

  // Static, so that the pointer the plug-in keeps does not dangle once this function returns.
  static CPluginHost host;
  plugin->m_host = &host;
  plugin->m_module = module.Get();
  return SendCommand(*plugin, *options);
}
