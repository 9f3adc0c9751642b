#pragma once

#include "PluginApi/IPlugin.h"

// This library's own plug-in, loaded from the host's Plugins folder as any host loads it, once its
// signature is trusted. Null when it is not, or when the DLL offers no plug-in. It stays loaded until the
// process ends, since its plug-in object lives in it.
IPlugin* LoadSurveyorPlugin();

// Makes the request one for the nine hardware categories, on the plug-in's own thread or on the caller's.
void FillHardwareInfoRequest(CRequest& request, bool asynchronous);
