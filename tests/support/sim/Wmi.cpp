// WMI as a client sees it: a locator, the services of a namespace, an enumerator of a query's objects and
// the objects themselves. A JSON string is a VT_BSTR, an integer a VT_I4, a boolean a VT_BOOL, null VT_NULL;
// an array of strings or of integers is a safe array of them, and {"bytes": "hex"} a safe array of VT_UI1.
#include <windows.h>

#include <wbemcli.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <vector>

#include "Common/text/Convert.h"
#include "Platform/Com.h"
#include "tests/support/sim/Answers.h"
#include "tests/support/sim/Machine.h"
#include "tests/support/sim/WmiQuery.h"

namespace {

// {4590F811-1D3A-11D0-891F-00AA004B2E24} and {CB8555CC-9128-11D1-AD9B-00C04FD8FDFF}.
constexpr CLSID kWbemLocator = {0x4590F811, 0x1D3A, 0x11D0, {0x89, 0x1F, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
constexpr CLSID kWbemAdministrativeLocator = {
    0xCB8555CC, 0x9128, 0x11D1, {0xAD, 0x9B, 0x00, 0xC0, 0x4F, 0xD8, 0xFD, 0xFF}};
// Answered by the machine's objects alone, so that CoSetProxyBlanket can tell them.
constexpr IID kSimulatedObject = {0x5E1A7C3B, 0x0D2F, 0x4B61, {0x9A, 0x44, 0x2C, 0x8E, 0x71, 0x0B, 0x93, 0x5D}};

using TProperties = std::vector<std::pair<CStringW, CJsonView>>;

// The machine's objects that are alive, so that a test can tell a reference that a client never released.
std::atomic<LONG> g_liveObjects = 0;

template <typename Interface>
class TComObject : public Interface {
 public:
  TComObject() { ++g_liveObjects; }
  TComObject(const TComObject&) = delete;
  TComObject& operator=(const TComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == __uuidof(Interface) || iid == kSimulatedObject) {
      this->AddRef();
      *object = static_cast<Interface*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~TComObject() { --g_liveObjects; }

 private:
  std::atomic<ULONG> m_references = 1;
};

template <typename Interface>
HRESULT HandOut(Interface* object, Interface** out) {
  *out = object;
  return WBEM_S_NO_ERROR;
}

BSTR AllocText(const CStringW& text) { return SysAllocStringLen(text.GetString(), text.GetLength()); }

// A safe array of the elements, all of one kind.
SAFEARRAY* MakeArray(VARTYPE type, const std::vector<CJsonView>& elements, std::string_view name) {
  SAFEARRAY* const array = SafeArrayCreateVector(type, 0, static_cast<ULONG>(elements.size()));
  for (LONG index = 0; index < static_cast<LONG>(elements.size()); ++index) {
    const CJsonView& element = elements[index];
    if (type == VT_BSTR && element.WideText()) {
      const BSTR text = AllocText(*element.WideText());
      SafeArrayPutElement(array, &index, text);
      SysFreeString(text);
    } else if (type == VT_I4 && element.Int()) {
      LONG value = *element.Int();
      SafeArrayPutElement(array, &index, &value);
    } else {
      SafeArrayDestroy(array);
      throw std::runtime_error("the array " + std::string(name) + " mixes texts and numbers");
    }
  }
  return array;
}

SAFEARRAY* MakeByteArray(const std::string& bytes) {
  SAFEARRAY* const array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  void* data = nullptr;
  SafeArrayAccessData(array, &data);
  std::copy(bytes.begin(), bytes.end(), static_cast<char*>(data));
  SafeArrayUnaccessData(array);
  return array;
}

// The property as WMI delivers it, and its CIM type.
CIMTYPE ToVariant(const CJsonView& value, std::string_view name, VARIANT& variant) {
  if (value.IsNull()) {
    variant.vt = VT_NULL;
    return CIM_STRING;
  }
  if (const auto text = value.WideText()) {
    variant.vt = VT_BSTR;
    variant.bstrVal = AllocText(*text);
    return CIM_STRING;
  }
  if (const auto flag = value.Bool()) {
    variant.vt = VT_BOOL;
    variant.boolVal = *flag ? VARIANT_TRUE : VARIANT_FALSE;
    return CIM_BOOLEAN;
  }
  if (const auto number = value.Int()) {
    variant.vt = VT_I4;
    variant.lVal = *number;
    return CIM_SINT32;
  }
  if (value.IsArray()) {
    const std::vector<CJsonView> elements = value.Elements();
    const VARTYPE type = !elements.empty() && elements[0].Int() ? VT_I4 : VT_BSTR;
    variant.vt = VT_ARRAY | type;
    variant.parray = MakeArray(type, elements, name);
    return CIM_FLAG_ARRAY | (type == VT_I4 ? int{CIM_SINT32} : int{CIM_STRING});
  }
  if (const auto hex = value["bytes"].Text()) {
    variant.vt = VT_ARRAY | VT_UI1;
    variant.parray = MakeByteArray(sim::DecodeHex(*hex, name));
    return CIM_FLAG_ARRAY | CIM_UINT8;
  }
  throw std::runtime_error("WMI property " + std::string(name) + " is neither text, integer, boolean, array nor null");
}

bool Matches(const CJsonView& value, const sim::TWqlQuery::TLiteral& literal) {
  if (const auto* text = std::get_if<std::wstring>(&literal)) {
    const auto actual = value.WideText();
    return actual && sim::EqualsNoCase(actual->View(), *text);  // WQL compares texts ignoring case.
  }
  if (const auto* number = std::get_if<long long>(&literal)) return value.Int64() == *number;
  return value.Bool() == std::get<bool>(literal);
}

class CWbemObject final : public TComObject<IWbemClassObject> {
 public:
  CWbemObject(CStringW className, TProperties properties)
      : m_className(std::move(className)), m_properties(std::move(properties)) {}

  HRESULT STDMETHODCALLTYPE Get(LPCWSTR name, LONG, VARIANT* value, CIMTYPE* type, LONG* flavor) override {
    if (!name) return WBEM_E_INVALID_PARAMETER;
    // "Win32_DiskDrive.Size": a failure may name the property alone or of one class.
    if (sim::Machine().Fails("IWbemClassObject::Get", (m_className + L'.' + name).View())) return WBEM_E_FAILED;
    const auto property = std::ranges::find_if(
        m_properties, [name](const auto& property) { return sim::EqualsNoCase(property.first.View(), name); });
    if (property == m_properties.end()) return WBEM_E_NOT_FOUND;

    VARIANT result{};
    const CIMTYPE cimType = ToVariant(property->second, WideToUtf8(name), result);
    if (value) {
      *value = result;
    } else {
      VariantClear(&result);
    }
    if (type) *type = cimType;
    if (flavor) *flavor = WBEM_FLAVOR_ORIGIN_PROPAGATED;
    return WBEM_S_NO_ERROR;
  }

  // A reader of the survey needs none of these.
  HRESULT STDMETHODCALLTYPE GetQualifierSet(IWbemQualifierSet**) override { return WBEM_E_NOT_SUPPORTED; }
  HRESULT STDMETHODCALLTYPE Put(LPCWSTR, LONG, VARIANT*, CIMTYPE) override { return WBEM_E_NOT_SUPPORTED; }
  HRESULT STDMETHODCALLTYPE Delete(LPCWSTR) override { return WBEM_E_NOT_SUPPORTED; }
  HRESULT STDMETHODCALLTYPE GetNames(LPCWSTR, LONG, VARIANT*, SAFEARRAY**) override { return WBEM_E_NOT_SUPPORTED; }
  HRESULT STDMETHODCALLTYPE BeginEnumeration(LONG) override { return WBEM_E_NOT_SUPPORTED; }
  HRESULT STDMETHODCALLTYPE Next(LONG, BSTR*, VARIANT*, CIMTYPE*, LONG*) override { return WBEM_E_NOT_SUPPORTED; }
  HRESULT STDMETHODCALLTYPE EndEnumeration() override { return WBEM_E_NOT_SUPPORTED; }
  HRESULT STDMETHODCALLTYPE GetPropertyQualifierSet(LPCWSTR, IWbemQualifierSet**) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE Clone(IWbemClassObject** copy) override {
    if (!copy) return WBEM_E_INVALID_PARAMETER;
    return HandOut<IWbemClassObject>(new CWbemObject(m_className, m_properties), copy);
  }
  HRESULT STDMETHODCALLTYPE GetObjectText(LONG, BSTR*) override { return WBEM_E_NOT_SUPPORTED; }
  HRESULT STDMETHODCALLTYPE SpawnDerivedClass(LONG, IWbemClassObject**) override { return WBEM_E_NOT_SUPPORTED; }
  HRESULT STDMETHODCALLTYPE SpawnInstance(LONG, IWbemClassObject**) override { return WBEM_E_NOT_SUPPORTED; }
  HRESULT STDMETHODCALLTYPE CompareTo(LONG, IWbemClassObject*) override { return WBEM_E_NOT_SUPPORTED; }
  HRESULT STDMETHODCALLTYPE GetPropertyOrigin(LPCWSTR, BSTR*) override { return WBEM_E_NOT_SUPPORTED; }
  HRESULT STDMETHODCALLTYPE InheritsFrom(LPCWSTR) override { return WBEM_E_NOT_SUPPORTED; }
  HRESULT STDMETHODCALLTYPE GetMethod(LPCWSTR, LONG, IWbemClassObject**, IWbemClassObject**) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE PutMethod(LPCWSTR, LONG, IWbemClassObject*, IWbemClassObject*) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DeleteMethod(LPCWSTR) override { return WBEM_E_NOT_SUPPORTED; }
  HRESULT STDMETHODCALLTYPE BeginMethodEnumeration(LONG) override { return WBEM_E_NOT_SUPPORTED; }
  HRESULT STDMETHODCALLTYPE NextMethod(LONG, BSTR*, IWbemClassObject**, IWbemClassObject**) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE EndMethodEnumeration() override { return WBEM_E_NOT_SUPPORTED; }
  HRESULT STDMETHODCALLTYPE GetMethodQualifierSet(LPCWSTR, IWbemQualifierSet**) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE GetMethodOrigin(LPCWSTR, BSTR*) override { return WBEM_E_NOT_SUPPORTED; }

 private:
  CStringW m_className;
  TProperties m_properties;
};

class CWbemEnumerator final : public TComObject<IEnumWbemClassObject> {
 public:
  CWbemEnumerator(CStringW className, std::vector<TProperties> objects)
      : m_className(std::move(className)), m_objects(std::move(objects)) {}

  HRESULT STDMETHODCALLTYPE Next(LONG, ULONG count, IWbemClassObject** objects, ULONG* returned) override {
    if (!objects || !returned) return WBEM_E_INVALID_PARAMETER;
    *returned = 0;
    if (sim::Machine().Fails("IEnumWbemClassObject::Next", m_className.View())) return WBEM_E_FAILED;
    for (; *returned < count && m_next < m_objects.size(); ++*returned) {
      objects[*returned] = new CWbemObject(m_className, m_objects[m_next++]);
    }
    return *returned == count ? WBEM_S_NO_ERROR : WBEM_S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    m_next = 0;
    return WBEM_S_NO_ERROR;
  }
  HRESULT STDMETHODCALLTYPE Skip(LONG, ULONG count) override {
    m_next = std::min<size_t>(m_objects.size(), m_next + count);
    return m_next < m_objects.size() ? WBEM_S_NO_ERROR : WBEM_S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE NextAsync(ULONG, IWbemObjectSink*) override { return WBEM_E_NOT_SUPPORTED; }
  HRESULT STDMETHODCALLTYPE Clone(IEnumWbemClassObject**) override { return WBEM_E_NOT_SUPPORTED; }

 private:
  CStringW m_className;
  std::vector<TProperties> m_objects;
  size_t m_next = 0;
};

class CWbemServices final : public TComObject<IWbemServices> {
 public:
  explicit CWbemServices(CJsonView classes) : m_classes(std::move(classes)) {}

  HRESULT STDMETHODCALLTYPE ExecQuery(const BSTR language, const BSTR text, LONG, IWbemContext*,
                                      IEnumWbemClassObject** enumerator) override {
    if (!language || !text || !enumerator) return WBEM_E_INVALID_PARAMETER;
    *enumerator = nullptr;
    if (sim::Machine().Fails("IWbemServices::ExecQuery", text)) return WBEM_E_FAILED;
    if (!sim::EqualsNoCase(language, L"WQL")) return WBEM_E_INVALID_QUERY_TYPE;
    const std::optional<sim::TWqlQuery> query = sim::ParseWql(text);
    if (!query) return WBEM_E_INVALID_QUERY;

    CJsonView instances;
    CStringW className;  // As the machine spells it.
    for (const std::string& name : m_classes.MemberNames()) {
      if (sim::EqualsNoCase(Utf8ToWide(name).View(), query->className)) {
        instances = m_classes[name];
        className = Utf8ToWide(name);
      }
    }
    if (!instances.IsArray()) return WBEM_E_INVALID_CLASS;  // The machine has no such class.

    std::vector<TProperties> objects;
    for (const CJsonView& instance : instances.Elements()) {
      if (const std::optional<TProperties> object = Select(*query, instance)) objects.push_back(*object);
    }
    return HandOut<IEnumWbemClassObject>(new CWbemEnumerator(std::move(className), std::move(objects)), enumerator);
  }

  HRESULT STDMETHODCALLTYPE OpenNamespace(const BSTR, LONG, IWbemContext*, IWbemServices**,
                                          IWbemCallResult**) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE CancelAsyncCall(IWbemObjectSink*) override { return WBEM_E_NOT_SUPPORTED; }
  HRESULT STDMETHODCALLTYPE QueryObjectSink(LONG, IWbemObjectSink**) override { return WBEM_E_NOT_SUPPORTED; }
  HRESULT STDMETHODCALLTYPE GetObject(const BSTR, LONG, IWbemContext*, IWbemClassObject**, IWbemCallResult**) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE GetObjectAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE PutClass(IWbemClassObject*, LONG, IWbemContext*, IWbemCallResult**) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE PutClassAsync(IWbemClassObject*, LONG, IWbemContext*, IWbemObjectSink*) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DeleteClass(const BSTR, LONG, IWbemContext*, IWbemCallResult**) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DeleteClassAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE CreateClassEnum(const BSTR, LONG, IWbemContext*, IEnumWbemClassObject**) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE CreateClassEnumAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE PutInstance(IWbemClassObject*, LONG, IWbemContext*, IWbemCallResult**) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE PutInstanceAsync(IWbemClassObject*, LONG, IWbemContext*, IWbemObjectSink*) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DeleteInstance(const BSTR, LONG, IWbemContext*, IWbemCallResult**) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DeleteInstanceAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE CreateInstanceEnum(const BSTR, LONG, IWbemContext*, IEnumWbemClassObject**) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE CreateInstanceEnumAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE ExecQueryAsync(const BSTR, const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE ExecNotificationQuery(const BSTR, const BSTR, LONG, IWbemContext*,
                                                  IEnumWbemClassObject**) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE ExecNotificationQueryAsync(const BSTR, const BSTR, LONG, IWbemContext*,
                                                       IWbemObjectSink*) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE ExecMethod(const BSTR, const BSTR, LONG, IWbemContext*, IWbemClassObject*,
                                       IWbemClassObject**, IWbemCallResult**) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE ExecMethodAsync(const BSTR, const BSTR, LONG, IWbemContext*, IWbemClassObject*,
                                            IWbemObjectSink*) override {
    return WBEM_E_NOT_SUPPORTED;
  }

 private:
  // The instance's selected properties when it meets the conditions.
  static std::optional<TProperties> Select(const sim::TWqlQuery& query, const CJsonView& instance) {
    for (const sim::TWqlQuery::TCondition& condition : query.conditions) {
      const auto names = instance.MemberNames();
      const auto name = std::ranges::find_if(names, [&](const std::string& name) {
        return sim::EqualsNoCase(Utf8ToWide(name).View(), condition.property);
      });
      if (name == names.end() || !Matches(instance[*name], condition.value)) return std::nullopt;
    }
    TProperties properties;
    for (const std::string& name : instance.MemberNames()) {
      const CStringW wideName = Utf8ToWide(name);
      const bool selected = query.properties.empty() || std::ranges::any_of(query.properties, [&](const auto& wanted) {
                              return sim::EqualsNoCase(wideName.View(), wanted);
                            });
      if (selected) properties.emplace_back(wideName, instance[name]);
    }
    return properties;
  }

  CJsonView m_classes;
};

class CWbemLocator final : public TComObject<IWbemLocator> {
 public:
  HRESULT STDMETHODCALLTYPE ConnectServer(const BSTR path, const BSTR, const BSTR, const BSTR, LONG, const BSTR,
                                          IWbemContext*, IWbemServices** services) override {
    if (!path || !services) return WBEM_E_INVALID_PARAMETER;
    *services = nullptr;
    if (sim::Machine().Fails("IWbemLocator::ConnectServer", path)) return WBEM_E_FAILED;

    std::wstring space(path);
    std::ranges::replace(space, L'/', L'\\');
    for (const std::wstring_view local : {L"\\\\.\\", L"\\\\localhost\\"}) {
      if (sim::StartsWithNoCase(space, local)) space.erase(0, local.size());
    }
    const CJsonView namespaces = sim::Machine()["wmi"];
    for (const std::string& name : namespaces.MemberNames()) {
      if (sim::EqualsNoCase(Utf8ToWide(name).View(), space)) {
        return HandOut<IWbemServices>(new CWbemServices(namespaces[name]), services);
      }
    }
    return WBEM_E_INVALID_NAMESPACE;
  }
};

bool IsSimulated(IUnknown* object) {
  void* simulated = nullptr;
  if (!object || FAILED(object->QueryInterface(kSimulatedObject, &simulated))) return false;
  static_cast<IUnknown*>(simulated)->Release();
  return true;
}

HRESULT WINAPI AnswerCoCreateInstance(REFCLSID type, IUnknown* outer, DWORD context, REFIID iid, void** object) {
  const bool administrative = type == kWbemAdministrativeLocator;
  if (type != kWbemLocator && !administrative) {
    return SIM_REAL("ole32.dll", CoCreateInstance)(type, outer, context, iid, object);
  }
  if (!object) return E_POINTER;
  *object = nullptr;
  if (sim::Machine().Fails("CoCreateInstance", administrative ? L"WbemAdministrativeLocator" : L"WbemLocator")) {
    return REGDB_E_CLASSNOTREG;
  }
  if (outer) return CLASS_E_NOAGGREGATION;
  if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;  // The locators are in-process servers.
  CWbemLocator* const locator = new CWbemLocator;
  const HRESULT result = locator->QueryInterface(iid, object);
  locator->Release();
  return result;
}

// The machine's objects stand for proxies, whose security a client may set.
HRESULT WINAPI AnswerCoSetProxyBlanket(IUnknown* proxy, DWORD service, DWORD authorisation, OLECHAR* principal,
                                       DWORD level, DWORD impersonation, RPC_AUTH_IDENTITY_HANDLE identity,
                                       DWORD capabilities) {
  if (!IsSimulated(proxy)) {
    return SIM_REAL("ole32.dll", CoSetProxyBlanket)(proxy, service, authorisation, principal, level, impersonation,
                                                    identity, capabilities);
  }
  return sim::Machine().Fails("CoSetProxyBlanket") ? E_ACCESSDENIED : S_OK;
}

const sim::TAnswer kAnswers[] = {
    SIM_ANSWER("ole32.dll", CoCreateInstance),
    SIM_ANSWER("ole32.dll", CoSetProxyBlanket),
};

}  // namespace

namespace sim {

std::span<const TAnswer> WmiAnswers() { return kAnswers; }

LONG LiveWmiObjects() { return g_liveObjects; }

void CheckWmi(const CMachine& machine) {
  const CJsonView namespaces = machine["wmi"];
  for (const std::string& space : namespaces.MemberNames()) {
    for (const std::string& className : namespaces[space].MemberNames()) {
      for (const CJsonView& instance : namespaces[space][className].Elements()) {
        for (const std::string& property : instance.MemberNames()) {
          CComVariant value;
          ToVariant(instance[property], className + "." + property, value);
        }
      }
    }
  }
}

}  // namespace sim
