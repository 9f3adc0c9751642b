#pragma once

#include <cstdint>

// The exports of ShimModule.dll, the suite's wrapper DLL. They are looked up by name and never linked.
// A returned text stays the wrapper's and is copied before the next call.
extern "C" {

// The suite's storage folder, ending in a backslash.
const wchar_t* SM_GetStoragePath();

// 0 where the wrapper serves the parameters and the power plug-in may be used.
int SM_Auth_IsTDW();

// Null for an unknown name. The text stays valid after the call.
const char* SM_Plugin_Get_Paramter(const char* name);

const char* SM_GetOpenAccessToken();
const char* SM_GetAppName();

// Writes a terminated text of fewer than size characters.
int GetLocalToken(char* buffer, int size);

// The wrapper's own plug-in protocol. This library only checks that it is there and never calls it.
int32_t tdw_plugin_ininitialize();
int32_t tdw_plugin_action(int32_t first, int32_t second, int32_t third);
void* tdw_plugin_buffer_allocate(int32_t size);
void tdw_plugin_buffer_free(void* buffer);
}
