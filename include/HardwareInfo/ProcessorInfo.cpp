#include <windows.h>

#include <intrin.h>

#include <cstring>
#include <memory>

#include "HardwareInfo/DeviceReaders.h"
#include "Platform/Handle.h"

namespace {

constexpr unsigned kExtendedLeaves = 0x80000000;
constexpr unsigned kFirstBrandLeaf = 0x80000002;
constexpr int kBrandLength = 48;

constexpr BYTE kDataCache = CacheData, kInstructionCache = CacheInstruction;

struct TCacheCount {
  int count = 0;
  DWORD sizeKb = 0;  // of the last one seen

  void Add(DWORD bytes) {
    ++count;
    sizeKb = bytes / 1024;
  }
  CStringW Text() const { return FormatText(L"%d * %uKB", count, static_cast<unsigned>(sizeKb)); }
};

using TGetLogicalProcessorInformation = BOOL WINAPI(PSYSTEM_LOGICAL_PROCESSOR_INFORMATION, PDWORD);

}  // namespace

int GetCpuBrandString(char* buffer) {
  if (!buffer) return 0;
  int registers[4] = {};
  __cpuid(registers, kExtendedLeaves);
  if (static_cast<unsigned>(registers[0]) <= kFirstBrandLeaf + 1) return 0;
  for (unsigned leaf = 0; leaf < 3; ++leaf) {
    __cpuid(registers, kFirstBrandLeaf + leaf);
    std::memcpy(buffer + leaf * sizeof(registers), registers, sizeof(registers));
  }
  buffer[kBrandLength] = 0;
  return kBrandLength;
}

bool GetProcessorCacheInfo(CStringW& level1Data, CStringW& level1Code, CStringW& level2) {
  level1Data.Empty();
  level1Code.Empty();
  level2.Empty();
  auto* const get =
      FindExport<TGetLogicalProcessorInformation>(GetModuleHandleW(L"kernel32"), "GetLogicalProcessorInformation");
  if (!get) return false;

  DWORD length = 0;
  std::unique_ptr<uint8_t[]> buffer;
  while (!get(reinterpret_cast<PSYSTEM_LOGICAL_PROCESSOR_INFORMATION>(buffer.get()), &length)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
    buffer = std::make_unique<uint8_t[]>(length);
  }

  TCacheCount data, code, second;
  const size_t records = length / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION);
  for (size_t index = 0; index < records; ++index) {
    SYSTEM_LOGICAL_PROCESSOR_INFORMATION record;
    std::memcpy(&record, buffer.get() + index * sizeof(record), sizeof(record));
    if (record.Relationship != RelationCache) continue;
    const CACHE_DESCRIPTOR& cache = record.Cache;
    // A unified level-1 cache is counted as neither kind.
    if (cache.Level == 1 && cache.Type == kDataCache) data.Add(cache.Size);
    if (cache.Level == 1 && cache.Type == kInstructionCache) code.Add(cache.Size);
    if (cache.Level == 2) second.Add(cache.Size);
  }
  level1Data = data.Text();
  level1Code = code.Text();
  level2 = second.Text();
  return true;
}
