#pragma once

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
}
