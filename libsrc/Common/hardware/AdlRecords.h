#pragma once

#include <cstdint>

// The records and entry points of the AMD Display Library, version 2, as its SDK publishes them. The
// library fills whole records; only the fields named here are read.

using ADL_CONTEXT_HANDLE = void*;
using ADL_MAIN_MALLOC_CALLBACK = void*(__stdcall*)(int size);

inline constexpr int ADL_OK = 0;
inline constexpr int kAmdVendorId = 1002;  // As ADL writes it: the PCI vendor 0x1002 in decimal digits.
inline constexpr int kAdlTextSize = 256;

struct AdapterInfo {
  int iSize;
  int iAdapterIndex;
  char strUDID[kAdlTextSize];
  int iBusNumber;
  int iDeviceNumber;
  int iFunctionNumber;
  int iVendorID;
  char strAdapterName[kAdlTextSize];
  char strDisplayName[kAdlTextSize];
  int iPresent;
  int iExist;
  char strDriverPath[kAdlTextSize];
  char strDriverPathExt[kAdlTextSize];
  char strPNPString[kAdlTextSize];
  int iOSDisplayIndex;
};
static_assert(sizeof(AdapterInfo) == 1572);

struct ADLMemoryInfo2 {
  int64_t iMemorySize;  // bytes
  char strMemoryType[kAdlTextSize];
  int64_t iMemoryBandwidth;
  int64_t iHyperMemorySize;
  int64_t iInvisibleMemorySize;
  int64_t iVisibleMemorySize;
};

extern "C" {
int ADL2_Main_Control_Create(ADL_MAIN_MALLOC_CALLBACK callback, int enumerateConnectedAdapters,
                             ADL_CONTEXT_HANDLE* context);
int ADL2_Main_Control_Destroy(ADL_CONTEXT_HANDLE context);
int ADL2_Adapter_NumberOfAdapters_Get(ADL_CONTEXT_HANDLE context, int* count);
int ADL2_Adapter_Primary_Get(ADL_CONTEXT_HANDLE context, int* adapterIndex);
int ADL2_Adapter_AdapterInfo_Get(ADL_CONTEXT_HANDLE context, AdapterInfo* records, int size);
int ADL2_Adapter_MemoryInfo2_Get(ADL_CONTEXT_HANDLE context, int adapterIndex, ADLMemoryInfo2* info);
}
