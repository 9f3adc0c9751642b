#pragma once

#include <windows.h>

#include <memory>
#include <span>
#include <string_view>

#include "Common/text/Json.h"

namespace sim {

// A device of the machine, opened by CreateFileW and asked by DeviceIoControl.
class CDevice {
 public:
  virtual ~CDevice() = default;

  // Answers one buffered request as its driver would: true with the bytes written, or false with the error.
  // The input is a copy, since a request may use one buffer both ways.
  virtual bool Control(DWORD code, std::span<const BYTE> input, std::span<BYTE> output, DWORD& written,
                       DWORD& error) = 0;
};

// Each opens the device of that path when the machine has it. Paths of their form that the machine
// lacks give ERROR_FILE_NOT_FOUND; paths of any other form are not theirs and go to Windows.
bool IsDiskPath(std::wstring_view path);
std::unique_ptr<CDevice> OpenDisk(std::wstring_view path);

bool IsVolumePath(std::wstring_view path);
std::unique_ptr<CDevice> OpenVolume(std::wstring_view path);

bool IsBatteryPath(std::wstring_view path);
std::unique_ptr<CDevice> OpenBattery(std::wstring_view path);

// The interface path of the battery at that index, from 0, as SetupAPI lists it.
std::wstring BatteryPath(size_t index);

// A structure at the start of a request's buffer, when the buffer holds one.
template <typename T>
bool ReadStruct(std::span<const BYTE> buffer, T& value) {
  if (buffer.size() < sizeof(T)) return false;
  std::memcpy(&value, buffer.data(), sizeof(T));
  return true;
}

// Refuses a request in the way of DeviceIoControl.
inline bool Refuse(DWORD& error, DWORD code) {
  error = code;
  return false;
}

}  // namespace sim
