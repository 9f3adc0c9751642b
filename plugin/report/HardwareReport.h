#pragma once

#include <cstdint>

#include "PluginApi/HardwareInfoResponse.h"

// One category of the report, filled from a WMI session of its own. Never null; the caller owns it.
// A category without a builder, or outside EHardwareItem, answers with empty lists.
CHardwareInfoResponse* BuildHardwareInfoResponse(EHardwareItem category);

// The system disk's size, use, hours and temperature. Never null; the caller owns it.
CRealTimeStateResponse* BuildRealTimeState();

// Physical processor cores; 0 when unknown.
uint32_t CountProcessorCores();

// "VEN_10DE&DEV_1C8D" of "PCI\VEN_10DE&DEV_1C8D&SUBSYS_…"; the empty text when it has no such part.
CStringW ExtractVendorDeviceId(const CStringW& pnpDeviceId);

// The bytes used on a disk by the fixed volumes that lie on it.
float GetDiskUsedBytes(uint32_t disk);

// The disk that the volume of a drive root such as "C:\" lies on; 0 when unknown.
uint32_t GetVolumeDiskNumber(const wchar_t* root);
