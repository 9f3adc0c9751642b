// The parts of the registry that describe hardware: the monitors' keys under Enum\DISPLAY, with their
// EDID, and the network connections' keys, with their PnP instance ids. These keys come from the machine
// alone; the rest of the registry is Windows' own. Only reading is answered. Every key that is opened or
// created, the machine's or Windows', is noted with the access asked for, which tells the registry view
// that a 32-bit process asked for even where Windows has one view only.
#include <windows.h>

#include <algorithm>
#include <map>

#include "Common/text/Convert.h"
#include "tests/support/sim/Answers.h"
#include "tests/support/sim/Machine.h"
#include "tests/support/sim/Monitors.h"

namespace {

constexpr std::wstring_view kDisplayKey = L"SYSTEM\\CurrentControlSet\\Enum\\DISPLAY";
constexpr std::wstring_view kNetworkKey =
    L"SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}";

struct TLessNoCase {
  bool operator()(const std::wstring& left, const std::wstring& right) const {
    return CompareStringOrdinal(left.c_str(), -1, right.c_str(), -1, TRUE) == CSTR_LESS_THAN;
  }
};

struct TValue {
  DWORD type;
  std::string bytes;
};

struct TKey {
  std::map<std::wstring, TKey, TLessNoCase> keys;
  std::map<std::wstring, TValue, TLessNoCase> values;
};

// An open key: a node of a tree that the key's root shares with its children.
struct TOpenKey {
  std::shared_ptr<const TKey> tree;
  const TKey* node;
};

TValue Text(std::wstring_view text) {
  const auto* bytes = reinterpret_cast<const char*>(text.data());
  return {REG_SZ, std::string(bytes, text.size() * sizeof(wchar_t)) + std::string(sizeof(wchar_t), '\0')};
}

std::shared_ptr<const TKey> DisplayTree() {
  auto tree = std::make_shared<TKey>();
  int instance = 0;
  for (const sim::TMonitor& monitor : sim::Monitors()) {
    TKey& device = tree->keys[monitor.model].keys[L"5&1f1a2b3c&0&UID" + std::to_wstring(++instance)];
    device.values[L"Driver"] = Text(monitor.driver);
    device.values[L"HardwareID"] = Text(L"MONITOR\\" + monitor.model + L'\0');
    device.values[L"HardwareID"].type = REG_MULTI_SZ;
    if (const auto edid = monitor.description["edid"].Text()) {
      device.keys[L"Device Parameters"].values[L"EDID"] = {REG_BINARY, sim::DecodeHex(*edid, "edid")};
    }
  }
  return tree;
}

// "adapters": [{"name": "{GUID}", "pnp": "PCI\\VEN_8086&…", …}]
std::shared_ptr<const TKey> NetworkTree() {
  auto tree = std::make_shared<TKey>();
  for (const CJsonView& adapter : sim::Machine()["adapters"].Elements()) {
    const CStringW name = adapter["name"].WideText().value_or(L"");
    TKey& connection = tree->keys[std::wstring(name.View())].keys[L"Connection"];
    connection.values[L"Name"] = Text(adapter["friendlyName"].WideText().value_or(name).View());
    if (const auto pnp = adapter["pnp"].WideText()) connection.values[L"PnpInstanceID"] = Text(pnp->View());
  }
  return tree;
}

struct TTree {
  std::wstring_view path;
  std::shared_ptr<const TKey> (*build)();
};

const TTree kTrees[] = {{kDisplayKey, DisplayTree}, {kNetworkKey, NetworkTree}};

std::wstring Trimmed(std::wstring_view path) {
  while (!path.empty() && path.front() == L'\\') path.remove_prefix(1);
  while (!path.empty() && path.back() == L'\\') path.remove_suffix(1);
  return std::wstring(path);
}

// The node at the path below the node, or null.
const TKey* Walk(const TKey* node, std::wstring_view path) {
  std::wstring rest = Trimmed(path);
  while (node && !rest.empty()) {
    const size_t end = rest.find(L'\\');
    const auto child = node->keys.find(rest.substr(0, end));
    node = child == node->keys.end() ? nullptr : &child->second;
    rest = end == std::wstring::npos ? L"" : Trimmed(rest.substr(end));
  }
  return node;
}

std::shared_ptr<TOpenKey> FindKey(HKEY key) {
  return sim::Machine().Handles().Find<TOpenKey>(key, sim::EKind::kRegistryKey);
}

// The machine's key for the path, when the path is one of the machine's; nothing otherwise.
std::optional<LSTATUS> OpenMachineKey(HKEY root, std::wstring_view path, HKEY* result) {
  std::shared_ptr<const TKey> tree;
  const TKey* node = nullptr;
  if (const auto parent = FindKey(root)) {
    tree = parent->tree;
    node = Walk(parent->node, path);
  } else if (root == HKEY_LOCAL_MACHINE) {
    const std::wstring trimmed = Trimmed(path);
    for (const auto& [prefix, build] : kTrees) {
      const bool below = sim::StartsWithNoCase(trimmed, prefix) &&
                         (trimmed.size() == prefix.size() || trimmed[prefix.size()] == L'\\');
      if (!below) continue;
      tree = build();
      node = Walk(tree.get(), std::wstring_view(trimmed).substr(prefix.size()));
    }
    if (!tree) return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (!result) return ERROR_INVALID_PARAMETER;
  if (sim::Machine().Fails("RegOpenKeyExW", path)) return ERROR_ACCESS_DENIED;
  if (!node) return ERROR_FILE_NOT_FOUND;
  *result = static_cast<HKEY>(
      sim::Machine().Handles().Add(sim::EKind::kRegistryKey, std::make_shared<TOpenKey>(TOpenKey{tree, node})));
  return ERROR_SUCCESS;
}

LSTATUS WINAPI AnswerRegOpenKeyExW(HKEY root, LPCWSTR path, DWORD options, REGSAM access, HKEY* result) {
  sim::Machine().NoteKeyOpening("RegOpenKeyExW", path ? path : L"", access);
  if (const auto answer = OpenMachineKey(root, path ? path : L"", result)) return *answer;
  return SIM_REAL("advapi32.dll", RegOpenKeyExW)(root, path, options, access, result);
}

LSTATUS WINAPI AnswerRegOpenKeyExA(HKEY root, LPCSTR path, DWORD options, REGSAM access, HKEY* result) {
  const CStringW widePath = AnsiToWide(path);
  sim::Machine().NoteKeyOpening("RegOpenKeyExA", widePath.View(), access);
  if (const auto answer = OpenMachineKey(root, widePath.View(), result)) return *answer;
  return SIM_REAL("advapi32.dll", RegOpenKeyExA)(root, path, options, access, result);
}

// Keys are created in Windows' registry alone.
LSTATUS WINAPI AnswerRegCreateKeyExW(HKEY root, LPCWSTR path, DWORD reserved, LPWSTR type, DWORD options, REGSAM access,
                                     SECURITY_ATTRIBUTES* security, HKEY* result, DWORD* disposition) {
  sim::Machine().NoteKeyOpening("RegCreateKeyExW", path ? path : L"", access);
  return SIM_REAL("advapi32.dll", RegCreateKeyExW)(root, path, reserved, type, options, access, security, result,
                                                   disposition);
}

LSTATUS WINAPI AnswerRegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* length, DWORD* reserved, LPWSTR type,
                                   DWORD* typeLength, FILETIME* written) {
  const auto open = FindKey(key);
  if (!open) {
    return SIM_REAL("advapi32.dll", RegEnumKeyExW)(key, index, name, length, reserved, type, typeLength, written);
  }
  if (!name || !length) return ERROR_INVALID_PARAMETER;
  if (index >= open->node->keys.size()) return ERROR_NO_MORE_ITEMS;
  const std::wstring& child = std::next(open->node->keys.begin(), index)->first;
  if (*length <= child.size()) return ERROR_MORE_DATA;
  std::copy(child.c_str(), child.c_str() + child.size() + 1, name);
  *length = static_cast<DWORD>(child.size());
  if (typeLength) *typeLength = 0;
  if (written) *written = {};
  return ERROR_SUCCESS;
}

LSTATUS WINAPI AnswerRegEnumKeyW(HKEY key, DWORD index, LPWSTR name, DWORD length) {
  if (!FindKey(key)) return SIM_REAL("advapi32.dll", RegEnumKeyW)(key, index, name, length);
  return AnswerRegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
}

// Copies a value out in the way of RegQueryValueEx.
LSTATUS CopyValue(const TValue& value, DWORD* type, BYTE* data, DWORD* size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  if (type) *type = value.type;
  if (!size) return ERROR_SUCCESS;
  const DWORD capacity = *size;
  *size = static_cast<DWORD>(value.bytes.size());
  if (!data) return ERROR_SUCCESS;
  if (capacity < value.bytes.size()) return ERROR_MORE_DATA;
  std::ranges::copy(value.bytes, data);
  return ERROR_SUCCESS;
}

const TValue* FindValue(const TOpenKey& key, std::wstring_view name) {
  const auto value = key.node->values.find(std::wstring(name));
  return value == key.node->values.end() ? nullptr : &value->second;
}

LSTATUS WINAPI AnswerRegQueryValueExW(HKEY key, LPCWSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size) {
  const auto open = FindKey(key);
  if (!open) return SIM_REAL("advapi32.dll", RegQueryValueExW)(key, name, reserved, type, data, size);
  const std::wstring_view subject = name ? name : L"";
  if (sim::Machine().Fails("RegQueryValueExW", subject)) return ERROR_ACCESS_DENIED;
  const TValue* const value = FindValue(*open, subject);
  if (!value) return ERROR_FILE_NOT_FOUND;
  // A short value is stored so: its size says as much.
  const size_t kept =
      sim::ShortenAnswer("RegQueryValueExW", subject, data, data && size ? *size : 0, value->bytes.size());
  return CopyValue({value->type, value->bytes.substr(0, kept)}, type, data, size);
}

LSTATUS WINAPI AnswerRegQueryValueExA(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size) {
  const auto open = FindKey(key);
  if (!open) return SIM_REAL("advapi32.dll", RegQueryValueExA)(key, name, reserved, type, data, size);
  const CStringW wideName = AnsiToWide(name);
  if (sim::Machine().Fails("RegQueryValueExW", wideName.View())) return ERROR_ACCESS_DENIED;
  const TValue* const value = FindValue(*open, wideName.View());
  if (!value) return ERROR_FILE_NOT_FOUND;
  if (value->type != REG_SZ) return CopyValue(*value, type, data, size);
  // Narrow texts are in the ANSI code page, with their terminator.
  const std::string text = WideToAnsi(reinterpret_cast<const wchar_t*>(value->bytes.data()));
  return CopyValue({REG_SZ, text + '\0'}, type, data, size);
}

LSTATUS WINAPI AnswerRegQueryInfoKeyW(HKEY key, LPWSTR type, DWORD* typeLength, DWORD* reserved, DWORD* keys,
                                      DWORD* longestKey, DWORD* longestType, DWORD* values, DWORD* longestName,
                                      DWORD* longestValue, DWORD* security, FILETIME* written) {
  const auto open = FindKey(key);
  if (!open) {
    return SIM_REAL("advapi32.dll", RegQueryInfoKeyW)(key, type, typeLength, reserved, keys, longestKey, longestType,
                                                      values, longestName, longestValue, security, written);
  }
  const auto longest = [](const auto& map, auto size) {
    size_t most = 0;
    for (const auto& entry : map) most = std::max(most, size(entry));
    return static_cast<DWORD>(most);
  };
  if (typeLength) *typeLength = 0;
  if (keys) *keys = static_cast<DWORD>(open->node->keys.size());
  if (longestKey) *longestKey = longest(open->node->keys, [](const auto& entry) { return entry.first.size(); });
  if (longestType) *longestType = 0;
  if (values) *values = static_cast<DWORD>(open->node->values.size());
  if (longestName) *longestName = longest(open->node->values, [](const auto& entry) { return entry.first.size(); });
  if (longestValue) {
    *longestValue = longest(open->node->values, [](const auto& entry) { return entry.second.bytes.size(); });
  }
  if (security) *security = 0;
  if (written) *written = {};
  return ERROR_SUCCESS;
}

LSTATUS WINAPI AnswerRegCloseKey(HKEY key) {
  if (sim::Machine().Handles().Remove(key, sim::EKind::kRegistryKey)) return ERROR_SUCCESS;
  return SIM_REAL("advapi32.dll", RegCloseKey)(key);
}

const sim::TAnswer kAnswers[] = {
    SIM_ANSWER("advapi32.dll", RegOpenKeyExW),    SIM_ANSWER("advapi32.dll", RegOpenKeyExA),
    SIM_ANSWER("advapi32.dll", RegCreateKeyExW),  SIM_ANSWER("advapi32.dll", RegEnumKeyExW),
    SIM_ANSWER("advapi32.dll", RegEnumKeyW),      SIM_ANSWER("advapi32.dll", RegQueryValueExW),
    SIM_ANSWER("advapi32.dll", RegQueryValueExA), SIM_ANSWER("advapi32.dll", RegQueryInfoKeyW),
    SIM_ANSWER("advapi32.dll", RegCloseKey),
};

}  // namespace

namespace sim {

std::span<const TAnswer> RegistryAnswers() { return kAnswers; }

}  // namespace sim
