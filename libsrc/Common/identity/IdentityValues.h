#pragma once

#include <cstddef>
#include <string>

#include "Platform/CStringW.h"

// The values by which the web services know this machine. Each is looked up until it is known and then
// kept until unload, so a machine whose serial or adapter changes keeps its first values; any thread may
// ask. A value that cannot be had is the empty text. What needs a deployment setting (the salt, the RC4
// key, the device domain) is empty without it.

// The serial number as QueryMachineSerial tells it. Empty after a failed query, and afterwards whatever
// text that query fell back to: the first answer is kept as the services have always seen it.
CStringW GetSerialNumber();
// The salted SHA-256 of the serial number in the thread's ANSI code page, 64 lower-case hexadecimal digits.
std::string GetHashedSN();
// The serial number, or "-" without one, encrypted as identity fields travel.
CStringW GetEncryptedSN();
// The model name, which the services call the machine type.
CStringW GetMachineType();
// The physical adapter's address, 12 lower-case hexadecimal digits.
CStringW GetLudpMac();
// The serial number, else the first adapter's address as 12 upper-case hexadecimal digits.
CStringW GetDeviceId();

// The device domain of the generated device account, lower-cased: the parameter "DeviceDomain", else the
// deployment's. Asked anew each time.
CStringW GetDeviceDomain();

// Whether the machine type holds, in any case, one of the ";"-separated pieces of the parameter
// "MemoryFactorMT", or of `defaultList` when the parameter is empty. "*.*" names every machine.
bool IsMemoryFactorMT(const CStringW& defaultList);

// The UTF-8 text encrypted as identity fields travel, read back from the thread's ANSI code page. Empty
// when it does not fit a buffer of `size` bytes with its terminator, or without the deployment's key.
CStringW EncryptIdentityText(const std::string& text, size_t size);
