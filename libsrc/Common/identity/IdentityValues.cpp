#include "Common/identity/IdentityValues.h"

#include "Common/identity/MachineIdentity.h"

CStringW GetSerialNumber() {
  static wchar_t serial[kMachineTextSize] = {};
  try {
    if (serial[0] == L'\0' && !QueryMachineSerial(serial)) return CStringW();
  } catch (...) {
    // What the query wrote before it failed stays.
  }
  return serial;
}
