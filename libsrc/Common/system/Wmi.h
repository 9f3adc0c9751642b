#pragma once

#include <windows.h>

#include <wbemidl.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "Platform/CStringW.h"
#include "Platform/Com.h"

// WMI for the whole library: connecting to a namespace, running a query, reading a property.

// The locator that WMI's own tools use; it also reaches providers that need administrative rights.
inline constexpr CLSID kWbemAdministrativeLocator = {
    0xCB8555CC, 0x9128, 0x11D1, {0xAD, 0x9B, 0x00, 0xC0, 0x4F, 0xD8, 0xFD, 0xFF}};

struct TWmiConnectOptions {
  DWORD authenticationLevel = RPC_C_AUTHN_LEVEL_DEFAULT;  // for CoInitializeSecurity
  bool setProxyBlanket = true;
  bool proxyBlanketRequired = true;  // else a blanket that cannot be set leaves the proxy's own
  LONG connectFlags = 0;
  const CLSID* locator = &CLSID_WbemLocator;
};

// One connection to a namespace of this machine, on a thread that has COM. Releases it at the end.
class CWmiConnection {
 public:
  CWmiConnection() = default;
  CWmiConnection(CWmiConnection&&) noexcept = default;
  CWmiConnection& operator=(CWmiConnection&&) noexcept = default;

  // False, and unconnected, when any step fails.
  bool Connect(const wchar_t* nameSpace, const TWmiConnectOptions& options);
  bool IsConnected() const noexcept { return static_cast<bool>(m_services); }

  // A forward-only query that returns at once; null on failure (the thread's last error is kept).
  CComPtr<IEnumWbemClassObject> Query(const wchar_t* wql) const;

 private:
  CComPtr<IWbemLocator> m_locator;
  CComPtr<IWbemServices> m_services;
};

enum class EWmiNext { kObject, kEnd, kFailed };

// Waits for the next object of a query.
EWmiNext NextWmiObject(IEnumWbemClassObject* objects, CComPtr<IWbemClassObject>& object);

// A property's value; false when the object has no such property.
bool GetWmiProperty(IWbemClassObject* object, const wchar_t* name, CComVariant& value);

// The value forms. A list gives its first element; null, an empty list or a value of another type
// gives nothing (the empty text).
CStringW WmiText(const VARIANT& value);
std::optional<int32_t> WmiInteger(const VARIANT& value);
std::optional<bool> WmiFlag(const VARIANT& value);
std::vector<uint8_t> WmiBytes(const VARIANT& value);  // an array of bytes, else none

// The forms of a property by name, for readers that need not tell "absent" from "null".
CStringW WmiText(IWbemClassObject* object, const wchar_t* name);
CStringW WmiNumberText(IWbemClassObject* object, const wchar_t* name);  // "%d", or the empty text
