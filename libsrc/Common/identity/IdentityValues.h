#pragma once

#include "Platform/CStringW.h"

// The machine's serial number as QueryMachineSerial tells it, asked until it is known; empty when unknown.
CStringW GetSerialNumber();
