#include "Common/suite/HostServices.h"

constinit std::atomic<IHostServices*> g_pHostServices = nullptr;
