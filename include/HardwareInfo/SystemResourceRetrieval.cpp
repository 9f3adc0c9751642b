#include "HardwareInfo/SystemResourceRetrieval.h"

namespace {

// The services that WMI needs, in the order they depend on each other.
constexpr const wchar_t* kWmiServices[] = {L"RpcSs", L"Winmgmt", L"wmiApSrv"};

constexpr TWmiConnectOptions kSessionOptions = {
    .authenticationLevel = RPC_C_AUTHN_LEVEL_PKT,
    .setProxyBlanket = true,
    .proxyBlanketRequired = false,
    .connectFlags = WBEM_FLAG_CONNECT_USE_MAX_WAIT,
    .locator = &kWbemAdministrativeLocator,
};

}  // namespace

CSystemResourceRetrieval::CSystemResourceRetrieval() : m_com(COINIT_MULTITHREADED) {
  if (!m_com.IsUsable()) {
    OutputDebugStringW(L"初始化com失败");
    return;
  }
  for (int category = 0; category < kResourceCategoryCount; ++category) {
    m_cursors.push_back(std::make_unique<CResourceIterator>(category));
  }
}

CSystemResourceRetrieval::~CSystemResourceRetrieval() = default;

bool CSystemResourceRetrieval::Connect() {
  if (m_connected) return true;
  for (const wchar_t* service : kWmiServices) EnsureServiceRunning(service);
  m_connected = m_wmi.Connect(L"root\\cimv2", kSessionOptions);
  return m_connected;
}

CResourceIterator* CSystemResourceRetrieval::Cursor(EResourceCategory category) const {
  return m_cursors.empty() ? nullptr : m_cursors[category].get();
}

CComPtr<IEnumWbemClassObject> CSystemResourceRetrieval::Select(const wchar_t* wmiClass) {
  CComPtr<IEnumWbemClassObject> objects;
  if (!m_wmi.IsConnected() || !Cursor(Processor_Resource)) {
    DebugTrace(L"service_ null \r\n");
    return objects;
  }
  objects = m_wmi.Query(FormatText(L"SELECT * FROM %s", wmiClass));
  if (!objects) DebugTrace(L"select wmi error SELECT_WMI %s %d", wmiClass, static_cast<int>(GetLastError()));
  return objects;
}

CResourceIterator* CSystemResourceRetrieval::ReadFirst(EResourceCategory category, const wchar_t* wmiClass,
                                                       const TReadObject& read) {
  const CComPtr<IEnumWbemClassObject> objects = Select(wmiClass);
  if (!objects) return nullptr;
  CComPtr<IWbemClassObject> object;
  if (NextWmiObject(objects.Get(), object) != EWmiNext::kObject) {
    DebugTrace(L"next wmi error Next_WMI %d", ++m_nextFailures);
    return nullptr;
  }
  CResourceIterator* const cursor = Cursor(category);
  cursor->Clear();
  auto properties = std::make_unique<TResourceProperties>();
  read(object.Get(), *properties);
  cursor->Append(std::move(properties));
  return cursor;
}

CResourceIterator* CSystemResourceRetrieval::ReadEvery(EResourceCategory category, const wchar_t* wmiClass,
                                                       const TReadObject& read) {
  const CComPtr<IEnumWbemClassObject> objects = Select(wmiClass);
  if (!objects) return nullptr;
  CResourceIterator* const cursor = Cursor(category);
  cursor->Clear();
  for (;;) {
    CComPtr<IWbemClassObject> object;
    switch (NextWmiObject(objects.Get(), object)) {
      case EWmiNext::kEnd: return cursor;
      case EWmiNext::kFailed:
        // What was read before is dropped with the rest.
        DebugTrace(L"next wmi error Next_WMI %d", ++m_nextFailures);
        cursor->Clear();
        return nullptr;
      case EWmiNext::kObject: break;
    }
    auto properties = std::make_unique<TResourceProperties>();
    if (read(object.Get(), *properties)) cursor->Append(std::move(properties));
  }
}
