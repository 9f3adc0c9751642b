#include "Common/system/Unload.h"

constinit std::atomic<bool> g_bUnloading = false;
