#pragma once

#include <cwchar>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "PluginApi/IHostServices.h"

// A host with a logged-in user. A test changes the answers before it attaches the host.
class CFakeHostServices : public IHostServices {
 public:
  void FireEvent(const THostEvent& event) override { Record(FormatText(L"%s %d", event.name, event.succeeded)); }
  void TrackEvent(const wchar_t* category, const wchar_t* eventCode, const wchar_t* page, int first, int second,
                  const std::pair<CStringW, CStringW>* detail) override {
    Record(
        FormatText(L"%s %s %s %d %d %s=%s", category, eventCode, page, first, second, detail->first, detail->second));
  }
  CStringW GetOid() override { return oid; }
  CStringW GetServiceTicket(bool&, const char* askedRealm) override {
    return realm == askedRealm ? ticket : CStringW();
  }
  bool IsLoggedIn() override { return loggedIn; }
  void GetPcType(wchar_t* buffer, int size) override { std::wcsncpy(buffer, pcType, size); }
  void GetMachineNumber(wchar_t* buffer, int size) override { std::wcsncpy(buffer, machineNumber, size); }
  const TApiInfo* GetApi(const char* serviceKey) override {
    return apis.contains(serviceKey) ? &apis.at(serviceKey) : nullptr;
  }
  const char* GetParameter(const char* name) override {
    return parameters.contains(name) ? parameters.at(name).c_str() : "";
  }
  const char* GetAccessToken() override { return accessToken.c_str(); }
  CStringW GetCtsToken() override { return ctsToken; }
  const char* GetOstrelId() override { return ostrelId.c_str(); }

  // Fired and tracked events, their values joined by blanks: "HttpRequestComplete 1".
  std::vector<CStringW> Events() const {
    const std::lock_guard lock(m_lock);
    return m_events;
  }

  bool loggedIn = true;
  CStringW oid = L"user@example.test";
  std::string ostrelId = "10042";
  std::string realm = "assistant.example";
  CStringW ticket = L"secret-ticket";
  std::string accessToken = "secret-host-token";
  CStringW ctsToken = L"secret-cts-token";
  CStringW pcType = L"Notebook";
  CStringW machineNumber = L"MN-7";
  std::map<std::string, TApiInfo> apis;
  std::map<std::string, std::string> parameters;

 private:
  void Record(const CStringW& event) {
    const std::lock_guard lock(m_lock);
    m_events.push_back(event);
  }

  mutable std::mutex m_lock;
  std::vector<CStringW> m_events;
};
