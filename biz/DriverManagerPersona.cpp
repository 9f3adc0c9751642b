#include <winsock2.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Common/identity/IdentityValues.h"
#include "Common/suite/HostServices.h"
#include "Common/system/FileVersion.h"
#include "Common/system/Logger.h"
#include "Common/system/Registry.h"
#include "Common/text/Convert.h"
#include "PluginApi/HardwareInfoResponse.h"
#include "asynchttp/async/LibThread.h"
#include "biz/DriverManager.h"
#include "biz/DriverManagerPlugin.h"
#include "biz/ServiceCall.h"

constinit CHardwareInfoResponse* g_pPersonasHardwareInfo = nullptr;

namespace {

using TPersonaValues = std::map<std::string, std::string>;

constexpr WORD kWinSockVersion = MAKEWORD(2, 0);
constexpr size_t kHostNameSize = 255;
constexpr int kMachineNumberSize = 260;  // As the host's buffer for the machine category.

// Set when the plug-in's last answer of the load that runs now has come.
constinit bool g_personasAnswered = false;

// A request that tells whether the plug-in took it: one that was turned away is still ours.
class CTrackedRequest final : public CRequest {
 public:
  explicit CTrackedRequest(bool* deleted) : m_deleted(deleted) {}
  ~CTrackedRequest() override { *m_deleted = true; }

 private:
  bool* m_deleted;
};

void DropPersonasHardwareInfo() {
  delete g_pPersonasHardwareInfo;
  g_pPersonasHardwareInfo = nullptr;
}

// Moves one category's summary and records into the merged answer. Runs on the loading thread, under the
// persona lock, since the request runs on the caller's thread.
void CBHardwareInfoPersonasManagerOffline(CResponse* answer) {
  if (!answer) {
    LOG_INFO(L"CBHardwareInfoPersonasManagerOffline  pResponse NULL");
    return;
  }
  const std::unique_ptr<CResponse> response(answer);
  LOG_INFO(L"CBHardwareInfoPersonasManagerOffline:%d", response->status);
  auto* const hardware = response->typeName.EqualsNoCase(CHardwareInfoResponse::kTypeName)
                             ? dynamic_cast<CHardwareInfoResponse*>(response.get())
                             : nullptr;
  if (!hardware || !g_pPersonasHardwareInfo) return;

  VisitCategory(hardware->category, [&](auto summary, auto items) {
    g_pPersonasHardwareInfo->summary.*summary = hardware->summary.*summary;
    g_pPersonasHardwareInfo->*items = std::move(hardware->*items);
  });
  switch (response->status) {
    case CResponse::kStatusFinal: g_personasAnswered = true; break;
    case CResponse::kStatusFailed:
    case CResponse::kStatusAborted: DropPersonasHardwareInfo(); break;
  }
}

std::string ConnectedMacAddress(const CHardwareInfoResponse& hardware) {
  for (const auto& card : hardware.netCards) {
    if ((*card)[TNetCardItem::kConnection].value == TNetCardItem::kConnected) {
      return WideToUtf8((*card)[TNetCardItem::kMacAddress].value);
    }
  }
  return {};
}

// The first IPv4 address of this computer's name, dotted; empty when any step fails.
std::string HostAddress() {
  WSADATA data;
  if (WSAStartup(kWinSockVersion, &data) != 0) return {};
  std::string address;
  char name[kHostNameSize] = {};
  if (gethostname(name, sizeof name) == 0) {
    if (const hostent* const host = gethostbyname(name); host && host->h_addrtype == AF_INET && host->h_addr_list[0]) {
      in_addr first;
      memcpy(&first, host->h_addr_list[0], sizeof first);
      address = inet_ntoa(first);
    }
  }
  WSACleanup();
  return address;
}

void PutIfKnown(TPersonaValues& values, const char* key, std::string value) {
  if (!value.empty()) values[key] = std::move(value);
}

// What a persona report knows of the user's machine. Texts of the ANSI code page are held in UTF-8, as
// every body of these services is.
TPersonaValues GatherPersonaValues(IHostServices& host, const std::optional<CStringW>& visitPosition) {
  const CHardwareInfoResponse& hardware = *g_pPersonasHardwareInfo;
  TPersonaValues values;
  if (visitPosition) values["visit_position"] = WideToUtf8(*visitPosition);
  values["cpu"] = WideToUtf8(hardware.summary.cpu);
  values["main_board"] = WideToUtf8(hardware.summary.mainBoard);
  values["disk"] = WideToUtf8(hardware.summary.disk);
  PutIfKnown(values, "mac", ConnectedMacAddress(hardware));
  PutIfKnown(values, "ip", HostAddress());

  values["machine_type"] = WideToUtf8(HostPcType());
  CStringW osName;
  int bits = 0;
  GetOSNameAndBits(osName, bits);
  values["os"] = WideToUtf8(osName);
  values["oid"] = OrEmpty(host.GetOstrelId());
  wchar_t machineNumber[kMachineNumberSize] = {};
  host.GetMachineNumber(machineNumber, kMachineNumberSize);
  machineNumber[kMachineNumberSize - 1] = L'\0';  // A host that fills the buffer leaves no terminator.
  values["machine_number"] = WideToUtf8(machineNumber);
  values["sn"] = GetHashedSN();
  if (const TFileVersion version = GetExeFileVersion(); !FormatVersion(version).IsEmpty()) {
    values["version"] = WideToUtf8(FormatText(L"%d.%d", version.major, version.minor));
  }
  return values;
}

// No service takes the persona values yet: they are gathered and go nowhere.
void ReportPersonaValues(const std::optional<CStringW>& visitPosition) {
  IHostServices* const host = g_pHostServices.load();
  if (!host) return;
  static_cast<void>(GatherPersonaValues(*host, visitPosition));
}

// The checks that both reports make before they start; the real-time report has its own text for a user
// who is not logged in.
bool MayReportPersonas(const wchar_t* notLoggedIn) {
  IHostServices* const host = g_pHostServices.load();
  if (!host) return false;
  if (!host->IsLoggedIn()) {
    LOG_ERROR(L"%s", notLoggedIn);
    return false;
  }
  if (host->GetOid().IsEmpty()) {
    LOG_INFO(L"oid为空无法上报数据，AsyncReportPersonasManagerOffline");
    return false;
  }
  return true;
}

}  // namespace

void CDriverManager::AsyncReportPersonasManagerOffline() {
  if (!MayReportPersonas(L"用户尚未登录，不上报离线用户画像！")) return;
  StartAsyncCall(tdwutil::MakeAsyncMemFun(this, &CDriverManager::Thread_ReportPersonasManagerOffline));
}

void CDriverManager::AsyncReportPersonasRealTime(CStringW visitPosition) {
  if (!MayReportPersonas(L"用户尚未登录，不上报实时用户画像！")) return;
  StartAsyncCall(
      tdwutil::MakeAsyncMemFun(this, &CDriverManager::Thread_ReportPersonasRealTime, std::move(visitPosition)));
}

void CDriverManager::Thread_ReportPersonasManagerOffline() {
  if (!SyncGetPersonasHardwareInfo()) {
    LOG_ERROR(L"Thread_ReportPersonasManagerOffline Failed");
    return;
  }
  ReportPersonaValues(std::nullopt);
}

void CDriverManager::Thread_ReportPersonasRealTime(CStringW visitPosition) {
  if (!SyncGetPersonasHardwareInfo()) {
    LOG_ERROR(L"Thread_ReportPersonasManagerOffline Failed");
    return;
  }
  ReportPersonaValues(std::move(visitPosition));
}

bool CDriverManager::SyncGetPersonasHardwareInfo() {
  const CScopedLock lock(m_personaLock);
  if (g_pPersonasHardwareInfo) return true;
  IPlugin* const plugin = LoadSurveyorPlugin();
  if (!plugin) return false;

  g_pPersonasHardwareInfo = new CHardwareInfoResponse();
  g_personasAnswered = false;
  bool taken = false;
  auto request = std::make_unique<CTrackedRequest>(&taken);
  FillHardwareInfoRequest(*request, false);
  // On this thread, so every answer has passed through the callback when the call returns.
  plugin->HandleAppRequest(request.get(), CBHardwareInfoPersonasManagerOffline, 0);
  if (taken) static_cast<void>(request.release());

  // A busy plug-in turns the request away unanswered: an empty answer must not serve every later report.
  if (!g_personasAnswered) DropPersonasHardwareInfo();
  return g_pPersonasHardwareInfo != nullptr;
}
