#include "Common/system/Registry.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <memory>
#include <new>
#include <utility>

#include "Common/system/ConsoleUser.h"

namespace {

const HKEY kPredefinedKeys[] = {
    HKEY_CLASSES_ROOT,
    HKEY_CURRENT_USER,
    HKEY_LOCAL_MACHINE,
    HKEY_USERS,
    HKEY_PERFORMANCE_DATA,
    HKEY_CURRENT_CONFIG,
    HKEY_CURRENT_USER_LOCAL_SETTINGS,
    HKEY_PERFORMANCE_TEXT,
    HKEY_PERFORMANCE_NLSTEXT,
};

// What the string readers take; larger values fail.
constexpr DWORD kStringBufferBytes = 20480;

// A value may change between asking its size and reading it.
constexpr int kReadAttempts = 3;

REGSAM View64(bool view64) { return view64 ? KEY_WOW64_64KEY : 0; }

bool ReadStringValue(HKEY root, const CStringW& subKey, const CStringW& name, REGSAM access, CStringW& text) {
  try {
    const auto buffer = std::make_unique<wchar_t[]>(kStringBufferBytes / sizeof(wchar_t));
    winreg::RegKeyHandle key;
    if (key.TryOpen(root, subKey.GetString(), access) != ERROR_SUCCESS) return false;
    DWORD size = kStringBufferBytes;
    if (RegQueryValueExW(key.Get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.get()), &size) !=
        ERROR_SUCCESS) {
      return false;
    }
    text = CStringW(buffer.get(), static_cast<int>(wcsnlen(buffer.get(), size / sizeof(wchar_t))));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Creates the key, stores the value and flushes it. True only when the value was stored.
bool WriteValue(HKEY root, const CStringW& subKey, const CStringW& name, bool view64, DWORD type, const void* data,
                DWORD bytes) {
  HKEY created = nullptr;
  if (RegCreateKeyExW(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS | View64(view64), nullptr,
                      &created, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const winreg::RegKeyHandle key(created);
  if (RegSetValueExW(key.Get(), name, 0, type, static_cast<const BYTE*>(data), bytes) != ERROR_SUCCESS) return false;
  RegFlushKey(key.Get());
  return true;
}

}  // namespace

namespace winreg {

RegKeyHandle::RegKeyHandle(RegKeyHandle&& other) noexcept : m_key(std::exchange(other.m_key, nullptr)) {}

RegKeyHandle& RegKeyHandle::operator=(RegKeyHandle&& other) noexcept {
  if (this != &other) {
    Close();
    m_key = std::exchange(other.m_key, nullptr);
  }
  return *this;
}

LONG RegKeyHandle::Close() noexcept {
  const HKEY key = std::exchange(m_key, nullptr);
  if (!key || std::ranges::find(kPredefinedKeys, key) != std::end(kPredefinedKeys)) return ERROR_SUCCESS;
  return RegCloseKey(key);
}

LONG RegKeyHandle::TryOpen(HKEY root, const std::wstring& subKey, REGSAM access) noexcept {
  HKEY key = nullptr;
  const LONG status = RegOpenKeyExW(root, subKey.c_str(), 0, access, &key);
  if (status != ERROR_SUCCESS) return status;
  Close();
  m_key = key;
  return ERROR_SUCCESS;
}

LONG RegKeyHandle::ReadQword(const std::wstring& name, uint64_t& value) const noexcept {
  value = 0;
  DWORD size = sizeof(value);
  const LONG status = RegGetValueW(m_key, nullptr, name.c_str(), RRF_RT_REG_QWORD, nullptr, &value, &size);
  if (status != ERROR_SUCCESS) value = 0;
  return status;
}

LONG RegKeyHandle::ReadString(const std::wstring& name, std::wstring& text) const noexcept {
  text.clear();
  try {
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
      DWORD type = 0;
      DWORD size = 0;
      LONG status = RegQueryValueExW(m_key, name.c_str(), nullptr, &type, nullptr, &size);
      if (status != ERROR_SUCCESS) return status;
      if (type != REG_SZ) return ERROR_UNSUPPORTED_TYPE;

      // Room for a terminator that the value may lack.
      std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
      status = RegQueryValueExW(m_key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
      if (status == ERROR_MORE_DATA) continue;
      if (status != ERROR_SUCCESS) return status;
      if (type != REG_SZ) return ERROR_UNSUPPORTED_TYPE;
      data.resize(wcsnlen(data.c_str(), size / sizeof(wchar_t)));
      text = std::move(data);
      return ERROR_SUCCESS;
    }
    return ERROR_MORE_DATA;
  } catch (const std::bad_alloc&) {
    text.clear();
    return ERROR_OUTOFMEMORY;
  }
}

std::vector<std::wstring> RegKeyHandle::EnumSubKeys() const {
  DWORD count = 0;
  DWORD longest = 0;
  LONG status = RegQueryInfoKeyW(m_key, nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr);
  if (status != ERROR_SUCCESS) {
    throw RegException(status, "RegQueryInfoKeyW failed while preparing for subkey enumeration.");
  }

  std::vector<wchar_t> buffer(longest + 1);
  std::vector<std::wstring> names;
  names.reserve(count);
  for (DWORD index = 0; index < count; ++index) {
    DWORD length = static_cast<DWORD>(buffer.size());
    status = RegEnumKeyExW(m_key, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS) throw RegException(status, "Cannot enumerate subkeys: RegEnumKeyExW failed.");
    names.emplace_back(buffer.data(), length);
  }
  return names;
}

}  // namespace winreg

bool ReadHklmString(const std::wstring& subKey, const std::wstring& name, REGSAM access, std::wstring& text) {
  winreg::RegKeyHandle key;
  return key.TryOpen(HKEY_LOCAL_MACHINE, subKey, access) == ERROR_SUCCESS &&
         key.ReadString(name, text) == ERROR_SUCCESS;
}

bool ReadHkcuQword(const std::wstring& subKey, const std::wstring& name, REGSAM access, uint64_t& value) {
  winreg::RegKeyHandle root(HKEY_CURRENT_USER);
  if (IsSessionZeroProcess()) {
    // A service's own HKEY_CURRENT_USER is not the user's. Without a console user it is what there is.
    const CImpersonateConsoleUser user;
    HKEY userRoot = nullptr;
    if (RegOpenCurrentUser(KEY_READ, &userRoot) == ERROR_SUCCESS) root = winreg::RegKeyHandle(userRoot);
  }
  winreg::RegKeyHandle key;
  return key.TryOpen(root.Get(), subKey, access) == ERROR_SUCCESS && key.ReadQword(name, value) == ERROR_SUCCESS;
}

bool RegWriteValue(const CStringW& subKey, const CStringW& name, const CStringW& data, bool view64, HKEY root,
                   DWORD type) {
  return WriteValue(root, subKey, name, view64, type, data.GetString(), data.GetLength() * sizeof(wchar_t));
}

bool RegWriteHkcuDword(const CStringW& subKey, const CStringW& name, bool view64, DWORD value) {
  return WriteValue(HKEY_CURRENT_USER, subKey, name, view64, REG_DWORD, &value, sizeof(value));
}

bool RegReadString(const CStringW& subKey, const CStringW& name, HKEY root, CStringW& text) {
  return ReadStringValue(root, subKey, name, KEY_READ | KEY_WOW64_64KEY, text);
}

bool RegReadHklmString(const CStringW& subKey, const CStringW& name, bool view64, CStringW& text) {
  return ReadStringValue(HKEY_LOCAL_MACHINE, subKey, name, KEY_READ | View64(view64), text);
}

bool RegReadHklmStringEx(const CStringW& subKey, const CStringW& name, REGSAM extraAccess, CStringW& text) {
  return ReadStringValue(HKEY_LOCAL_MACHINE, subKey, name, KEY_READ | extraAccess, text);
}

bool RegReadHkcuDword(const CStringW& subKey, const CStringW& name, bool view64, DWORD& value) {
  winreg::RegKeyHandle key;
  if (key.TryOpen(HKEY_CURRENT_USER, subKey.GetString(), KEY_READ | View64(view64)) != ERROR_SUCCESS) return false;
  DWORD number = 0;
  DWORD size = sizeof(number);
  if (RegQueryValueExW(key.Get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size) != ERROR_SUCCESS) {
    return false;
  }
  value = number;
  return true;
}

bool GetOSNameAndBits(CStringW& name, int& bits) {
  SYSTEM_INFO system{};
  GetNativeSystemInfo(&system);
  switch (system.wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_AMD64: bits = 64; break;
    case PROCESSOR_ARCHITECTURE_INTEL: bits = 32; break;
    default: break;
  }
  return RegReadString(L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"ProductName", HKEY_LOCAL_MACHINE, name);
}
