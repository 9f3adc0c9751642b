#pragma once

#include "PluginApi/HardwareInfoResponse.h"
#include "PluginApi/IPlugin.h"

// Machines whose firmware tells soldered memory only by the SMBIOS form factor: the parameter
// "MemoryFactorMT", else a built-in list.
bool IsMemoryFactorModel();

// Turns the probe's modules into the memory category, after the corrections that the host's section
// "Hardware" lists for this model under "MemRevisionList". Without a host, a model or a section that
// parses, the modules go as the probe found them.
void FillMemoryItems(MemoryInformationResponse& memory, const CStringW& model, IPluginHost* host,
                     CHardwareInfoResponse& response);
