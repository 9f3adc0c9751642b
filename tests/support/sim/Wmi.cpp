// WMI as a client sees it: a locator, the services of a namespace and an enumerator of a query's objects,
// each an object of the machine's (see WmiObject.h).
#include <windows.h>

#include <wbemcli.h>

#include <algorithm>
#include <vector>

#include "Common/text/Convert.h"
#include "tests/support/sim/Answers.h"
#include "tests/support/sim/Machine.h"
#include "tests/support/sim/WmiObject.h"
#include "tests/support/sim/WmiQuery.h"

namespace {

using sim::HandOut;
using sim::TComObject;
using sim::TProperties;

// {4590F811-1D3A-11D0-891F-00AA004B2E24} and {CB8555CC-9128-11D1-AD9B-00C04FD8FDFF}.
constexpr CLSID kWbemLocator = {0x4590F811, 0x1D3A, 0x11D0, {0x89, 0x1F, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
constexpr CLSID kWbemAdministrativeLocator = {
    0xCB8555CC, 0x9128, 0x11D1, {0xAD, 0x9B, 0x00, 0xC0, 0x4F, 0xD8, 0xFD, 0xFF}};

bool Matches(const CJsonView& value, const sim::TWqlQuery::TLiteral& literal) {
  if (const auto* text = std::get_if<std::wstring>(&literal)) {
    const auto actual = value.WideText();
    return actual && sim::EqualsNoCase(actual->View(), *text);  // WQL compares texts ignoring case.
  }
  if (const auto* number = std::get_if<long long>(&literal)) return value.Int64() == *number;
  return value.Bool() == std::get<bool>(literal);
}

class CWbemEnumerator final : public TComObject<IEnumWbemClassObject> {
 public:
  CWbemEnumerator(CStringW className, std::vector<TProperties> objects)
      : m_className(std::move(className)), m_objects(std::move(objects)) {}

  HRESULT STDMETHODCALLTYPE Next(LONG, ULONG count, IWbemClassObject** objects, ULONG* returned) override {
    if (!objects || !returned) return WBEM_E_INVALID_PARAMETER;
    *returned = 0;
    if (sim::Machine().Fails("IEnumWbemClassObject::Next", m_className.View())) return WBEM_E_FAILED;
    for (; *returned < count && m_next < m_objects.size(); ++*returned) {
      objects[*returned] = sim::NewWbemObject(m_className, m_objects[m_next++]);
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
  if (!object || FAILED(object->QueryInterface(sim::kSimulatedObject, &simulated))) return false;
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

LONG LiveWmiObjects() { return g_liveWmiObjects; }

}  // namespace sim
