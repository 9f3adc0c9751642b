#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "Common/hardware/AdlRecords.h"

// The gateway to the AMD Display Library: loaded once, on the first AMD adapter of the process, with one
// context that lives until unload. Queries hold no lock: the library serialises its own calls.
class CAMDAdapterHelper {
 public:
  static CAMDAdapterHelper& Instance();

  CAMDAdapterHelper();
  CAMDAdapterHelper(const CAMDAdapterHelper&) = delete;
  CAMDAdapterHelper& operator=(const CAMDAdapterHelper&) = delete;
  ~CAMDAdapterHelper();

  // The video memory in bytes of the AMD adapter whose PNP string is exactly pnp; 0 when unknown.
  uint64_t GetAdapterMemorySize(const std::string& pnp);

 private:
  void LoadADL();

  HMODULE m_module = nullptr;
  ADL_CONTEXT_HANDLE m_context = nullptr;  // Null unless the context was created.
  decltype(&ADL2_Main_Control_Create) m_create = nullptr;
  decltype(&ADL2_Main_Control_Destroy) m_destroy = nullptr;
  decltype(&ADL2_Adapter_NumberOfAdapters_Get) m_numberOfAdapters = nullptr;
  decltype(&ADL2_Adapter_Primary_Get) m_primary = nullptr;
  decltype(&ADL2_Adapter_AdapterInfo_Get) m_adapterInfo = nullptr;
  decltype(&ADL2_Adapter_MemoryInfo2_Get) m_memoryInfo = nullptr;
};

// Hands ADL its blocks from the C runtime's heap.
void* __stdcall AdlMallocCallback(int size);
