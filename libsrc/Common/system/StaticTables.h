#pragma once

#include <string>

#include "Common/system/CriticalSection.h"
#include "Platform/CStringW.h"

// Built when the library loads, before anything can call it, and never changed.

// By Win32_PhysicalMemory's MemoryType up to 25, then by the SMBIOS memory device type (type 17,
// offset 12h). Codes out of the table are "unknown".
const std::wstring& GetMemoryTypeName(int code);

// Under HKEY_CURRENT_USER.
extern const CStringW g_configsKeyPath;

// Guards the creation of the configuration manager.
CCriticalSection& GetConfigurationLock();
