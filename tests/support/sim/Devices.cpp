// Opening, asking and closing the machine's devices. Every request is checked against the handle's access,
// as the I/O manager does before a driver sees it.
#include "tests/support/sim/Devices.h"

#include <winioctl.h>

#include <vector>

#include "tests/support/sim/Answers.h"
#include "tests/support/sim/Machine.h"

namespace {

struct TOpenDevice {
  std::unique_ptr<sim::CDevice> device;
  DWORD access;
};

// The access that a control code asks of the handle, in its bits 14 and 15.
bool HasRequiredAccess(DWORD code, DWORD access) {
  const DWORD required = (code >> 14) & 3;
  const bool reads = access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA);
  const bool writes = access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA);
  return (!(required & FILE_READ_ACCESS) || reads) && (!(required & FILE_WRITE_ACCESS) || writes);
}

HANDLE WINAPI AnswerCreateFileW(LPCWSTR path, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                                DWORD disposition, DWORD flags, HANDLE model) {
  const std::wstring_view name = path ? path : L"";
  std::unique_ptr<sim::CDevice> (*open)(std::wstring_view) = nullptr;
  if (sim::IsDiskPath(name)) open = sim::OpenDisk;
  if (sim::IsVolumePath(name)) open = sim::OpenVolume;
  if (sim::IsBatteryPath(name)) open = sim::OpenBattery;
  if (!open) return SIM_REAL("kernel32.dll", CreateFileW)(path, access, share, security, disposition, flags, model);

  if (sim::Machine().Fails("CreateFileW", name)) return sim::FailWith(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
  if (disposition != OPEN_EXISTING) return sim::FailWith(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  std::unique_ptr<sim::CDevice> device = open(name);
  if (!device) return sim::FailWith(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
  const auto open_device = std::make_shared<TOpenDevice>(TOpenDevice{std::move(device), access});
  return sim::Machine().Handles().Add(sim::EKind::kDevice, open_device);
}

BOOL WINAPI AnswerDeviceIoControl(HANDLE handle, DWORD code, void* input, DWORD inputSize, void* output,
                                  DWORD outputSize, DWORD* written, OVERLAPPED* overlapped) {
  const auto open = sim::Machine().Handles().Find<TOpenDevice>(handle, sim::EKind::kDevice);
  if (!open) {
    return SIM_REAL("kernel32.dll", DeviceIoControl)(handle, code, input, inputSize, output, outputSize, written,
                                                     overlapped);
  }
  if (written) *written = 0;
  if (sim::Machine().Fails("DeviceIoControl", FormatText(L"0x%X", code).View())) {
    return sim::FailWith(ERROR_IO_DEVICE, FALSE);
  }
  if (!HasRequiredAccess(code, open->access)) return sim::FailWith(ERROR_ACCESS_DENIED, FALSE);
  if ((inputSize && !input) || (outputSize && !output)) return sim::FailWith(ERROR_NOACCESS, FALSE);
  // Without an overlapped structure, Windows needs somewhere to write the count.
  if (!written && !overlapped) return sim::FailWith(ERROR_INVALID_PARAMETER, FALSE);

  const auto* bytes = static_cast<const BYTE*>(input);
  const std::vector<BYTE> request(bytes, bytes + inputSize);
  DWORD count = 0;
  DWORD error = ERROR_SUCCESS;
  const bool answered = open->device->Control(code, request, {static_cast<BYTE*>(output), outputSize}, count, error);
  if (answered) {
    count = static_cast<DWORD>(sim::ShortenAnswer("DeviceIoControl", FormatText(L"0x%X", code).View(),
                                                  static_cast<BYTE*>(output), outputSize, count));
  }
  if (written) *written = count;
  return answered ? TRUE : sim::FailWith(error, FALSE);
}

BOOL WINAPI AnswerCloseHandle(HANDLE handle) {
  return sim::Machine().Handles().Remove(handle, sim::EKind::kDevice) || SIM_REAL("kernel32.dll", CloseHandle)(handle);
}

const sim::TAnswer kAnswers[] = {
    SIM_ANSWER("kernel32.dll", CreateFileW),
    SIM_ANSWER("kernel32.dll", DeviceIoControl),
    SIM_ANSWER("kernel32.dll", CloseHandle),
};

}  // namespace

namespace sim {

std::span<const TAnswer> DeviceAnswers() { return kAnswers; }

}  // namespace sim
