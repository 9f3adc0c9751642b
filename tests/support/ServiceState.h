#pragma once

#include <windows.h>

#include "Platform/Handle.h"

using CServiceHandle = CUniqueHandle<TNullHandleTraits<SC_HANDLE, CloseServiceHandle>>;

// A service's current state (SERVICE_RUNNING and the rest), 0 where it cannot be opened. The test program
// asks it, so while a simulated machine is attached to the program, it is that machine's service.
DWORD ServiceState(const wchar_t* name);
