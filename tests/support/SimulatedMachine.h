#pragma once

#include <windows.h>

#include <memory>
#include <string_view>
#include <vector>

#include "Platform/CStringW.h"
#include "tests/support/sim/Machine.h"

namespace sim {
class CImportPatch;
}  // namespace sim

// A machine described by a JSON file (tests/machines/*.json), put under the modules that are attached to
// it: their calls to WMI, SMBIOS, devices, SetupAPI, displays, services, adapters, the clock and the
// hardware's registry keys reach it in place of Windows, and it answers them as the drivers and services
// would. Any call that it answers can be made to fail with "failures": [{"call": "DeviceIoControl",
// "subject": "0x4D02C"}], where the subject is part of the call's query, namespace, class and property
// ("Win32_BIOS.Name"), path, control code or service name, or with "whole": true all of it; with "after":
// N it lets the first N calls that it names through, as a device that fails halfway. With "short":
// "one byte", "half" or "all" the call succeeds instead with that much less of its answer: a device
// request, a registry value or the SMBIOS table. It can record the calls that it answers, and the access
// that each opening of a registry key asks, Windows' keys as well as its own.
//
// One machine at a time, for as long as it lives. Its constructor and Attach throw std::runtime_error for
// a description that is not a machine.
class CSimulatedMachine {
 public:
  static std::unique_ptr<CSimulatedMachine> FromFile(const CStringW& path);
  explicit CSimulatedMachine(std::string_view json);
  CSimulatedMachine(const CSimulatedMachine&) = delete;
  CSimulatedMachine& operator=(const CSimulatedMachine&) = delete;
  ~CSimulatedMachine();  // Gives the attached modules back to Windows.

  void Attach(HMODULE module);

  // The calls answered since StartRecording, in their order, as a failure would name them.
  void StartRecording();
  std::vector<sim::TAnsweredCall> AnsweredCalls() const;
  // The registry keys opened and created since StartRecording, in their order.
  std::vector<sim::TKeyOpening> KeyOpenings() const;
  // The machine's WMI objects that a client still holds, of this machine and of any before it.
  static long LiveComObjects();

 private:
  std::unique_ptr<sim::CMachine> m_machine;
  std::vector<std::unique_ptr<sim::CImportPatch>> m_patches;
};

// The test program as the module under test: its own calls reach the machine while this lives.
class CAttachedMachine {
 public:
  explicit CAttachedMachine(std::string_view json) : m_machine(json) { m_machine.Attach(GetModuleHandleW(nullptr)); }
  explicit CAttachedMachine(const CStringW& path);  // A description file, such as tests\machines\laptop.json.

 private:
  CSimulatedMachine m_machine;
};
