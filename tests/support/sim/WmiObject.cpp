// The objects of WMI's classes, whose properties come from the machine's JSON: a string is a VT_BSTR, an
// integer a VT_I4, a boolean a VT_BOOL, null VT_NULL; an array of strings or of integers is a safe array of
// them, and {"bytes": "hex"} a safe array of VT_UI1.
#include "tests/support/sim/WmiObject.h"

#include <algorithm>
#include <stdexcept>

#include "Common/text/Convert.h"
#include "Platform/Com.h"
#include "tests/support/sim/Answers.h"
#include "tests/support/sim/Machine.h"

namespace {

using sim::HandOut;
using sim::TComObject;
using sim::TProperties;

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

}  // namespace

namespace sim {

IWbemClassObject* NewWbemObject(CStringW className, TProperties properties) {
  return new CWbemObject(std::move(className), std::move(properties));
}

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
