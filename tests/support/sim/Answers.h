#pragma once

#include <windows.h>

#include <span>

#include "tests/support/sim/ImportTable.h"

namespace sim {

class CMachine;

// Throws std::runtime_error for a WMI value that the machine cannot answer.
void CheckWmi(const CMachine& machine);

// The locators, services, enumerators and objects of WMI that the machine has handed out and that are
// still referenced.
LONG LiveWmiObjects();

// The calls that each side of the machine answers.
std::span<const TAnswer> WmiAnswers();
std::span<const TAnswer> FirmwareAnswers();
std::span<const TAnswer> DeviceAnswers();
std::span<const TAnswer> SetupApiAnswers();
std::span<const TAnswer> DisplayAnswers();
std::span<const TAnswer> RegistryAnswers();
std::span<const TAnswer> ServiceAnswers();
std::span<const TAnswer> AdapterAnswers();
std::span<const TAnswer> ClockAnswers();

}  // namespace sim
