#include "Common/hardware/AMDAdapterHelper.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "Common/system/Logger.h"
#include "Common/system/ModulePath.h"
#include "Common/text/Convert.h"

namespace {

// The 64-bit library's name comes first: on a 32-bit system it is the only one.
constexpr const wchar_t* kAdlLibraries[] = {L"atiadlxx.dll", L"atiadlxy.dll"};

CStringW GetSystemFolder() {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return CStringW(folder) + L"\\";
}

// By full path, so that a copy in the current folder or on the path is never taken. The library's own
// imports are found beside it; the process's search settings are not touched.
HMODULE LoadFromTrustedFolders(const wchar_t* fileName) {
  for (const CStringW& folder : {GetExeFolder(), GetSystemFolder()}) {
    if (folder.IsEmpty()) continue;
    if (const HMODULE module = LoadLibraryExW(folder + fileName, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) {
      return module;
    }
  }
  return nullptr;
}

// An entry point of the loaded library with its real type, null when it is missing.
#define ADL_EXPORT(name) FindExport<decltype(name)>(m_module, #name)

struct TFreeDeleter {
  void operator()(void* block) const noexcept { std::free(block); }
};

}  // namespace

void* __stdcall AdlMallocCallback(int size) { return size > 0 ? std::malloc(static_cast<size_t>(size)) : nullptr; }

CAMDAdapterHelper& CAMDAdapterHelper::Instance() {
  static CAMDAdapterHelper helper;
  return helper;
}

CAMDAdapterHelper::CAMDAdapterHelper() { LoadADL(); }

CAMDAdapterHelper::~CAMDAdapterHelper() {
  if (m_context) m_destroy(m_context);
  if (m_module) FreeLibrary(m_module);
}

void CAMDAdapterHelper::LoadADL() {
  for (const wchar_t* library : kAdlLibraries) {
    m_module = LoadFromTrustedFolders(library);
    if (m_module) break;
  }
  if (!m_module) return;  // No AMD driver: not worth a line.

  m_create = ADL_EXPORT(ADL2_Main_Control_Create);
  m_destroy = ADL_EXPORT(ADL2_Main_Control_Destroy);
  m_numberOfAdapters = ADL_EXPORT(ADL2_Adapter_NumberOfAdapters_Get);
  m_primary = ADL_EXPORT(ADL2_Adapter_Primary_Get);
  m_adapterInfo = ADL_EXPORT(ADL2_Adapter_AdapterInfo_Get);
  // Needed only by the memory query, which tells when it is missing; looked up here, since queries of
  // two reports may run at once.
  m_memoryInfo = ADL_EXPORT(ADL2_Adapter_MemoryInfo2_Get);
  if (!m_create || !m_destroy) {
    LOG_INFO(L"ADL's API is missing!");
    return;
  }
  ADL_CONTEXT_HANDLE context = nullptr;
  if (m_create(AdlMallocCallback, 0, &context) != ADL_OK) {
    // What the library left in the handle is no context: it is neither asked nor destroyed.
    LOG_INFO(L"Failed to initialize ADL2 context");
    return;
  }
  m_context = context;
}

uint64_t CAMDAdapterHelper::GetAdapterMemorySize(const std::string& pnp) {
  if (!m_module) return 0;
  LOG_INFO(L"PNPID %s", Utf8ToWide(pnp));
  if (!m_memoryInfo || !m_numberOfAdapters || !m_primary || !m_adapterInfo || !m_context) {
    LOG_INFO(L"Failed to initialize ADL2 context");
    return 0;
  }

  int count = 0;
  if (m_numberOfAdapters(m_context, &count) != ADL_OK) return 0;
  if (count <= 0 || count > INT_MAX / static_cast<int>(sizeof(AdapterInfo))) return 0;
  int primary = 0;
  m_primary(m_context, &primary);  // Asked as the library expects; every adapter is looked at.

  const std::unique_ptr<AdapterInfo[], TFreeDeleter> records(
      static_cast<AdapterInfo*>(std::calloc(static_cast<size_t>(count), sizeof(AdapterInfo))));
  if (!records) return 0;
  if (m_adapterInfo(m_context, records.get(), count * static_cast<int>(sizeof(AdapterInfo))) != ADL_OK) return 0;

  for (int index = 0; index < count; ++index) {
    const AdapterInfo& record = records[index];
    const size_t length = strnlen(record.strPNPString, sizeof(record.strPNPString));
    if (record.iVendorID != kAmdVendorId || std::string_view(record.strPNPString, length) != pnp) continue;
    ADLMemoryInfo2 info{};
    if (m_memoryInfo(m_context, record.iAdapterIndex, &info) == ADL_OK) return static_cast<uint64_t>(info.iMemorySize);
  }
  return 0;
}
