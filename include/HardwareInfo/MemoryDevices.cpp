#include "HardwareInfo/MemoryDevices.h"

std::vector<const TSmbiosStructure*> FindSmbiosMemoryDevices(const TSmbiosTable& table) {
  std::vector<const TSmbiosStructure*> devices;
  for (const TSmbiosStructure& structure : table.structures) {
    if (devices.size() == kMaxMemoryDevices) break;
    if (structure.type == kSmbiosMemoryDevice) devices.push_back(&structure);
  }
  return devices;
}
