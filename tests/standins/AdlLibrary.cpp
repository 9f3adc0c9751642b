// Stands in for the AMD Display Library. atiadlxx.json beside it says what it answers:
//   {"create": 0, "adapters": [{"index": 3, "vendor": 1002, "pnp": "PCI\\VEN_1002&…", "memory": 8589934592}]}
// "create" is the result of ADL2_Main_Control_Create (0, ADL's success, when absent). It checks each call
// as the library does (a context that it did not hand out, a short buffer) and records them all, to be
// read through StandInCalls.

#include <cstdlib>
#include <cstring>
#include <string>

#include "Common/hardware/AdlRecords.h"
#include "StandInConfig.h"

namespace {

constexpr int ADL_ERR = -1;
constexpr int ADL_ERR_INVALID_PARAM = -3;
constexpr int ADL_ERR_NULL_POINTER = -9;

int g_context;  // Its address is the one context handed out.
bool g_created = false;
std::string g_calls;

const CJsonView& Config() {
  static const CJsonView config = ReadStandInConfig();
  return config;
}

void Record(const std::string& call) { g_calls += (g_calls.empty() ? "" : ";") + call; }

bool IsLive(ADL_CONTEXT_HANDLE context) { return g_created && context == &g_context; }

}  // namespace

extern "C" {

const char* StandInCalls() { return g_calls.c_str(); }

int ADL2_Main_Control_Create(ADL_MAIN_MALLOC_CALLBACK callback, int, ADL_CONTEXT_HANDLE* context) {
  Record("Create");
  if (!callback || !context) return ADL_ERR_NULL_POINTER;
  // A failing library leaves something in the handle all the same.
  *context = reinterpret_cast<ADL_CONTEXT_HANDLE>(0x1234);
  const int result = Config()["create"].Int().value_or(0);
  if (result != 0) return result;
  // The library's blocks come from the caller's allocator.
  void* const probe = callback(16);
  if (!probe) return ADL_ERR;
  std::free(probe);
  g_created = true;
  *context = &g_context;
  return 0;
}

int ADL2_Main_Control_Destroy(ADL_CONTEXT_HANDLE context) {
  Record("Destroy");
  if (!IsLive(context)) return ADL_ERR_INVALID_PARAM;
  g_created = false;
  return 0;
}

int ADL2_Adapter_NumberOfAdapters_Get(ADL_CONTEXT_HANDLE context, int* count) {
  Record("NumberOfAdapters");
  if (!IsLive(context)) return ADL_ERR_INVALID_PARAM;
  if (!count) return ADL_ERR_NULL_POINTER;
  *count = static_cast<int>(Config()["adapters"].Elements().size());
  return 0;
}

int ADL2_Adapter_Primary_Get(ADL_CONTEXT_HANDLE context, int* index) {
  Record("Primary");
  if (!IsLive(context)) return ADL_ERR_INVALID_PARAM;
  if (!index) return ADL_ERR_NULL_POINTER;
  *index = 0;
  return 0;
}

int ADL2_Adapter_AdapterInfo_Get(ADL_CONTEXT_HANDLE context, AdapterInfo* records, int size) {
  Record("AdapterInfo");
  if (!IsLive(context)) return ADL_ERR_INVALID_PARAM;
  const auto adapters = Config()["adapters"].Elements();
  if (!records) return ADL_ERR_NULL_POINTER;
  if (size < static_cast<int>(adapters.size() * sizeof(AdapterInfo))) return ADL_ERR_INVALID_PARAM;
  for (size_t index = 0; index < adapters.size(); ++index) {
    AdapterInfo& record = records[index];
    std::memset(&record, 0, sizeof(record));
    record.iSize = sizeof(record);
    record.iAdapterIndex = adapters[index]["index"].Int().value_or(static_cast<int>(index));
    record.iVendorID = adapters[index]["vendor"].Int().value_or(kAmdVendorId);
    const std::string pnp = adapters[index]["pnp"].Text().value_or("");
    std::strncpy(record.strPNPString, pnp.c_str(), sizeof(record.strPNPString) - 1);
    record.iPresent = 1;
  }
  return 0;
}

int ADL2_Adapter_MemoryInfo2_Get(ADL_CONTEXT_HANDLE context, int adapterIndex, ADLMemoryInfo2* info) {
  Record("MemoryInfo2:" + std::to_string(adapterIndex));
  if (!IsLive(context)) return ADL_ERR_INVALID_PARAM;
  if (!info) return ADL_ERR_NULL_POINTER;
  for (const CJsonView& adapter : Config()["adapters"].Elements()) {
    if (adapter["index"].Int() != adapterIndex) continue;
    const auto memory = adapter["memory"].Int64();
    if (!memory) return ADL_ERR;
    std::memset(info, 0, sizeof(*info));
    info->iMemorySize = *memory;
    return 0;
  }
  return ADL_ERR_INVALID_PARAM;
}
}
