#pragma once

#include <windows.h>

#include "Platform/CStringW.h"

// The lock of the client's identity values: the program-data folder and the channel here, the machine
// type and the MAC address of the identity functions. Taken again by the thread that holds it.
CRITICAL_SECTION* GetIdentityLock();

// The suite's version as its installer recorded it, else the host executable's file version ("1.2.3.0004").
CStringW GetClientVersion();
// Empty when the suite's installer recorded none.
CStringW GetInstallPath();

// The suite's folder under the machine's program data ("…\Ostrel\sitehaven\"), created when missing. It
// falls back to the user's local application data.
CStringW GetProgramDataFolder();

// Where "data32.cfg" lies: beside the wrapper DLL when this is it, else beside the host executable.
CStringW GetData32CfgFolder();

// A value of "data32.cfg", the suite's install file of "key:value" lines, beside the host executable (or the
// wrapper DLL) or else in the install folder; trimmed, and empty when absent.
CStringW ReadData32CfgValue(const CStringW& key);
// The distribution channel of data32.cfg.
CStringW GetChannel();

// The Windows account in e-mail form, lower-cased; empty for a local account, or when the override file
// sets "disablemicrosoftaccount" to 1.
CStringW GetWindowsAccountName();
// Copies the logged-on user's name into a buffer of 50 characters, when one is given; answers whether it
// holds an at sign.
bool GetWorkstationUserName(wchar_t* buffer);

// The companion smart-home product is turned on.
bool IsVelariumEnabled();
// The suite runs in its top-speed mode.
bool IsTopSpeedMode();

// Packs a folder and its subfolders into a zip file with the suite's archiver, found beside the host
// executable or in the install folder. Nonzero when the archiver succeeded and the zip file exists.
int ZipFolder(CStringW folder, CStringW zipPath);
