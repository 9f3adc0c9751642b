#include "Common/system/Wmi.h"

#include "Platform/ScopeExit.h"

namespace {

constexpr ULONG kOneObject = 1;

// The bounds of a one-dimensional list that holds at least one element.
bool GetListBounds(SAFEARRAY* array, LONG& lower, LONG& upper) {
  return array && SafeArrayGetDim(array) == 1 && SUCCEEDED(SafeArrayGetLBound(array, 1, &lower)) &&
         SUCCEEDED(SafeArrayGetUBound(array, 1, &upper)) && lower <= upper;
}

// The first element of a list, as a VARIANT of its own.
bool FirstElement(const VARIANT& list, CComVariant& element) {
  SAFEARRAY* const array = list.parray;
  LONG lower = 0, upper = -1;
  if (!GetListBounds(array, lower, upper)) return false;
  const VARTYPE type = list.vt & VT_TYPEMASK;
  switch (type) {
    case VT_BSTR: {
      BSTR text = nullptr;
      if (FAILED(SafeArrayGetElement(array, &lower, &text))) return false;
      element.vt = VT_BSTR;
      element.bstrVal = text;
      return true;
    }
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_BOOL:
      // Each fits the VARIANT's own storage.
      if (FAILED(SafeArrayGetElement(array, &lower, &element.lVal))) return false;
      element.vt = type;
      return true;
    default: return false;
  }
}

template <typename Read>
auto ReadScalar(const VARIANT& value, Read read) -> decltype(read(value)) {
  if (!(value.vt & VT_ARRAY)) return read(value);
  CComVariant element;
  if (value.vt & VT_BYREF || !FirstElement(value, element)) return {};
  return read(element);
}

}  // namespace

bool CWmiConnection::Connect(const wchar_t* nameSpace, const TWmiConnectOptions& options) {
  m_services.Reset();
  m_locator.Reset();
  const HRESULT security = CoInitializeSecurity(nullptr, -1, nullptr, nullptr, options.authenticationLevel,
                                                RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
  if (security != S_OK && security != RPC_E_TOO_LATE) return false;

  CComPtr<IWbemLocator> locator;
  HRESULT result =
      CoCreateInstance(*options.locator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator, locator.PutVoid());
  // Not every system registers the administrative locator; the ordinary one reaches the same classes.
  if (result == REGDB_E_CLASSNOTREG && options.locator != &CLSID_WbemLocator) {
    result = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator, locator.PutVoid());
  }
  if (FAILED(result)) return false;

  const CComBSTR path(nameSpace);
  CComPtr<IWbemServices> services;
  if (FAILED(locator->ConnectServer(path.Get(), nullptr, nullptr, nullptr, options.connectFlags, nullptr, nullptr,
                                    services.Put()))) {
    return false;
  }
  if (options.setProxyBlanket &&
      FAILED(CoSetProxyBlanket(services.Get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                               RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE)) &&
      options.proxyBlanketRequired) {
    return false;
  }
  m_locator = std::move(locator);
  m_services = std::move(services);
  return true;
}

CComPtr<IEnumWbemClassObject> CWmiConnection::Query(const wchar_t* wql) const {
  CComPtr<IEnumWbemClassObject> objects;
  if (!m_services) return objects;
  const CComBSTR language(L"WQL");
  const CComBSTR text(wql);
  if (FAILED(m_services->ExecQuery(language.Get(), text.Get(), WBEM_FLAG_RETURN_IMMEDIATELY | WBEM_FLAG_FORWARD_ONLY,
                                   nullptr, objects.Put()))) {
    objects.Reset();
  }
  return objects;
}

EWmiNext NextWmiObject(IEnumWbemClassObject* objects, CComPtr<IWbemClassObject>& object) {
  ULONG returned = 0;
  const HRESULT result = objects->Next(WBEM_INFINITE, kOneObject, object.Put(), &returned);
  if (FAILED(result)) return EWmiNext::kFailed;
  return returned == kOneObject && object ? EWmiNext::kObject : EWmiNext::kEnd;
}

bool GetWmiProperty(IWbemClassObject* object, const wchar_t* name, CComVariant& value) {
  VariantClear(&value);
  return object && SUCCEEDED(object->Get(name, 0, &value, nullptr, nullptr));
}

CStringW WmiText(const VARIANT& value) {
  return ReadScalar(value, [](const VARIANT& scalar) -> CStringW {
    return scalar.vt == VT_BSTR ? CStringW(scalar.bstrVal, static_cast<int>(SysStringLen(scalar.bstrVal))) : CStringW();
  });
}

std::optional<int32_t> WmiInteger(const VARIANT& value) {
  return ReadScalar(value, [](const VARIANT& scalar) -> std::optional<int32_t> {
    switch (scalar.vt) {
      case VT_I4:
      case VT_INT: return scalar.lVal;
      case VT_UI4:
      case VT_UINT: return static_cast<int32_t>(scalar.ulVal);
      case VT_I2: return scalar.iVal;
      case VT_UI2: return scalar.uiVal;
      case VT_I1: return scalar.cVal;
      case VT_UI1: return scalar.bVal;
      default: return std::nullopt;
    }
  });
}

std::optional<bool> WmiFlag(const VARIANT& value) {
  return ReadScalar(value, [](const VARIANT& scalar) -> std::optional<bool> {
    if (scalar.vt != VT_BOOL) return std::nullopt;
    return scalar.boolVal != VARIANT_FALSE;
  });
}

std::vector<uint8_t> WmiBytes(const VARIANT& value) {
  std::vector<uint8_t> bytes;
  LONG lower = 0, upper = -1;
  void* data = nullptr;
  if (value.vt != (VT_ARRAY | VT_UI1) || !GetListBounds(value.parray, lower, upper) ||
      FAILED(SafeArrayAccessData(value.parray, &data))) {
    return bytes;
  }
  const CScopeExit unaccess([&] { SafeArrayUnaccessData(value.parray); });
  const auto* const first = static_cast<const uint8_t*>(data);
  bytes.assign(first, first + (static_cast<size_t>(upper) - lower + 1));
  return bytes;
}

CStringW WmiText(IWbemClassObject* object, const wchar_t* name) {
  CComVariant value;
  return GetWmiProperty(object, name, value) ? WmiText(value) : CStringW();
}

CStringW WmiNumberText(IWbemClassObject* object, const wchar_t* name) {
  CComVariant value;
  if (!GetWmiProperty(object, name, value)) return {};
  const std::optional<int32_t> number = WmiInteger(value);
  return number ? FormatText(L"%d", *number) : CStringW();
}
