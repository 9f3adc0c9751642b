#pragma once

#include <windows.h>

#include "Platform/CStringW.h"

// The lock of the client's identity values: the program-data folder and the channel here, the machine
// type and the MAC address of the identity functions. Taken again by the thread that holds it.
CRITICAL_SECTION* GetIdentityLock();

// The suite's folder under the machine's program data ("…\Ostrel\sitehaven\"), created when missing. It
// falls back to the user's local application data.
CStringW GetProgramDataFolder();

// Where "data32.cfg" lies: beside the wrapper DLL when this is it, else beside the host executable.
CStringW GetData32CfgFolder();

// The Windows account in e-mail form, lower-cased; empty for a local account, or when the override file
// sets "disablemicrosoftaccount" to 1.
CStringW GetWindowsAccountName();
// Copies the logged-on user's name into a buffer of 50 characters, when one is given; answers whether it
// holds an at sign.
bool GetWorkstationUserName(wchar_t* buffer);
