// A host of DeviceSurveyor, as small as one can be: it loads the plug-in from its Plugins folder, asks it
// one command on the calling thread and one on the plug-in's own, then hands it the host's services and
// calls the warranty service through them. docs/host.md explains each step.
//
// usage: ExampleHost WARRANTY_URL
//   WARRANTY_URL  the address that this host's record names for the warranty service

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/CStringW.h"
#include "Platform/Handle.h"
#include "PluginApi/HardwareInfoResponse.h"
#include "PluginApi/IHostServices.h"
#include "PluginApi/IPlugin.h"
#include "biz/IDriverManager.h"
#include "biz/Warranty.h"

namespace {

constexpr DWORD kReportTimeoutMs = 180'000;
constexpr char kAccessToken[] = "example-token";

// By EHardwareItem.
constexpr const wchar_t* kCategoryNames[] = {L"?",       L"Processor", L"Main board", L"Memory", L"Disk",
                                             L"Display", L"Monitor",   L"Network",    L"Sound",  L"Battery"};

void Print(const CStringW& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.GetString(), text.GetLength(), nullptr, 0, nullptr, nullptr);
  std::string bytes(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.GetString(), text.GetLength(), bytes.data(), size, nullptr, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

// What the plug-in may ask of its host. This host has loaded no other plug-in and has no configuration.
class CExamplePluginHost final : public IPluginHost {
 public:
  IPlugin* FindPlugin(const wchar_t*) override { return nullptr; }
  const char* GetConfigSection(const char*) override { return nullptr; }
};

// What the web-service client may ask of its host, on any thread. This host knows one service and has
// no user signed in.
class CExampleHostServices final : public IHostServices {
 public:
  explicit CExampleHostServices(std::string warrantyUrl) : m_warranty{std::move(warrantyUrl), TApiInfo::kPost} {}

  void FireEvent(const THostEvent& event) override { Print(FormatText(L"event %s %d\n", event.name, event.succeeded)); }
  void TrackEvent(const wchar_t*, const wchar_t*, const wchar_t*, int, int,
                  const std::pair<CStringW, CStringW>*) override {}
  CStringW GetOid() override { return {}; }
  CStringW GetServiceTicket(bool&, const char*) override { return {}; }
  bool IsLoggedIn() override { return false; }
  void GetPcType(wchar_t* buffer, int size) override { std::wcsncpy(buffer, L"Notebook", size); }
  void GetMachineNumber(wchar_t* buffer, int size) override { std::wcsncpy(buffer, L"", size); }
  const TApiInfo* GetApi(const char* serviceKey) override {
    return std::string_view(serviceKey) == "Warranty" ? &m_warranty : nullptr;
  }
  const char* GetParameter(const char*) override { return ""; }
  const char* GetAccessToken() override { return kAccessToken; }
  CStringW GetCtsToken() override { return {}; }
  const char* GetOstrelId() override { return ""; }

 private:
  TApiInfo m_warranty;
};

// The plug-in deletes a request that it accepts once it is done with it, after its last answer.
class CWatchedRequest final : public CRequest {
 public:
  explicit CWatchedRequest(HANDLE done) : m_done(done) {}
  ~CWatchedRequest() override { SetEvent(m_done); }

 private:
  HANDLE m_done;
};

// The callback gets no context, so it reports through globals.
std::atomic<int> g_responses = 0;
std::atomic<bool> g_finalSeen = false;

// Runs on the plug-in's worker thread. Each response it is handed is the host's to delete.
void OnResponse(CResponse* answer) {
  const std::unique_ptr<CResponse> response(answer);
  if (!response) return;
  ++g_responses;
  if (response->status == CResponse::kStatusFinal) g_finalSeen = true;
  // The type name tells which class the object is.
  if (response->typeName != CHardwareInfoResponse::kTypeName) return;
  const auto& hardware = static_cast<const CHardwareInfoResponse&>(*response);
  VisitCategory(hardware.category, [&](auto summary, auto) {
    Print(FormatText(L"  %s: %s\n", kCategoryNames[hardware.category], hardware.summary.*summary));
  });
}

// On this thread: the answer comes back as the result, which is the host's to delete.
bool AskCapability(IPlugin& plugin) {
  const CHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  auto request = std::make_unique<CWatchedRequest>(done.Get());
  request->command = L"Get-Capability";
  const std::unique_ptr<CResponse> result(plugin.HandleAppRequest(request.get(), nullptr, 0));
  // A request that the plug-in turned away, because another thread's request was running, stays ours.
  if (WaitForSingleObject(done.Get(), 0) == WAIT_OBJECT_0) static_cast<void>(request.release());
  if (!result) return false;
  Print(L"Get-Capability: " + result->data[L"Capability"] + L"\n");
  return true;
}

// On the plug-in's worker thread: nine answers go to the callback, the last one final.
bool SurveyHardware(IPlugin& plugin) {
  // Static, because a worker that outlasts the wait still signals it.
  static const CHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  auto request = std::make_unique<CWatchedRequest>(done.Get());
  request->command = L"Get-HardwareInfo";
  request->asynchronous = CRequest::kAsynchronous;
  Print(L"Get-HardwareInfo:\n");
  // This host sends from one thread only, so the plug-in takes the request.
  plugin.HandleAppRequest(request.release(), OnResponse, 0);
  if (WaitForSingleObject(done.Get(), kReportTimeoutMs) != WAIT_OBJECT_0) {
    plugin.Stop();
    return false;
  }
  Print(FormatText(L"Get-HardwareInfo: %d responses, the last one %s\n", g_responses.load(),
                   g_finalSeen ? L"final" : L"not final"));
  return g_finalSeen;
}

// The web-service client lives in the plug-in's DLL and uses the host's services while they are attached.
bool AskWarranty(HMODULE module, IHostServices& services) {
  const auto attach = FindExport<decltype(AttachHostServices)>(module, "AttachHostServices");
  IDriverManager* const manager = attach ? attach(&services) : nullptr;
  if (!manager) return false;
  TWarrantyInfo warranty;
  const bool answered = manager->SyncWarranty(kAccessToken, &warranty);
  attach(nullptr);
  if (!answered) return false;
  Print(L"Warranty: product date " + warranty.ProductDate + L"\n");
  return true;
}

CStringW ExeFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  *(std::wcsrchr(path, L'\\') + 1) = L'\0';
  return path;
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
  if (count != 2) {
    Print(L"usage: ExampleHost WARRANTY_URL\n");
    return 2;
  }
  const int urlSize = WideCharToMultiByte(CP_UTF8, 0, arguments[1], -1, nullptr, 0, nullptr, nullptr);
  std::string warrantyUrl(urlSize, '\0');
  WideCharToMultiByte(CP_UTF8, 0, arguments[1], -1, warrantyUrl.data(), urlSize, nullptr, nullptr);
  warrantyUrl.resize(urlSize - 1);

  // Both outlive every use the DLL makes of them: they live until the process ends.
  static CExamplePluginHost host;
  static CExampleHostServices services(warrantyUrl);

  const CModuleHandle module(LoadLibraryW(ExeFolder() + L"Plugins\\DeviceSurveyor.dll"));
  const auto getPluginInstance = FindExport<decltype(GetPluginInstance)>(module.Get(), "GetPluginInstance");
  IPlugin* const plugin = getPluginInstance ? getPluginInstance() : nullptr;
  if (!plugin) {
    Print(L"Plugins\\DeviceSurveyor.dll cannot be loaded\n");
    return 1;
  }
  plugin->m_host = &host;
  plugin->m_module = module.Get();

  const bool answered = AskCapability(*plugin) && SurveyHardware(*plugin) && AskWarranty(module.Get(), services);
  // Every response has been deleted by now, so the DLL may go.
  return answered ? 0 : 1;
}
