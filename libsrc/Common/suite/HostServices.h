#pragma once

#include <atomic>

#include "PluginApi/IHostServices.h"

// Null until a host attaches. A host may also detach, so read it once and work with that copy.
extern std::atomic<IHostServices*> g_pHostServices;
