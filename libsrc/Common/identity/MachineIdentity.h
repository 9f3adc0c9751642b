#pragma once

#include <cstddef>
#include <memory>

// The machine's serial number and model, from the identity records (WmiIdentityRecords.h) by the maker's
// rules (MachineRules.h), with the firmware's system information when those give nothing. Each call
// applies the rules anew; the records are read once. Narrow texts are in the system ANSI code page, and a
// text longer than its buffer is cut there.

inline constexpr size_t kNameBufferSize = 56;
inline constexpr size_t kTextBufferSize = 256;
inline constexpr size_t kMachineTextSize = 260;

// The machine's serial number; the result is getSN's. `serial` always receives a text, perhaps empty.
int QueryMachineSerial(wchar_t (&serial)[kMachineTextSize]);
// The machine's model; the result is getName's. `model` always receives a text, perhaps empty.
int QueryMachineModel(wchar_t (&model)[kMachineTextSize]);

// 1 when the product record is available, else its query's 0.
int getSN(char (&serial)[kNameBufferSize]);
// 1, or 0 when the BIOS or product query failed; `name` is then untouched.
int getName(char (&name)[kNameBufferSize]);
// The model that the firmware's BIOS code names, else the product's Version. 1, or the product query's result.
int getVersion(char (&version)[kTextBufferSize]);
// 1, or the product query's result.
int getVendor(char (&vendor)[kTextBufferSize]);

bool isOstrel();
bool isKrest();

std::unique_ptr<wchar_t[]> AnsiToWideNew(const char* text);
