#pragma once

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "Common/text/Json.h"
#include "tests/Common/identity/SmbiosFixture.h"
#include "tests/support/SimulatedMachine.h"

// A simulated machine with only what the identity rules read: the product, the BIOS version, the board's
// serial, the firmware's table, at most one adapter, on a PCI bus, and the clock. An empty text leaves its
// property out.
struct TIdentityMachine {
  std::string vendor = {};
  std::string name = {};
  std::string identifyingNumber = {};
  std::string version = {};
  Json::Value biosVersion = {};  // A text or a list of texts.
  std::string boardSerial = {};
  std::optional<TBytes> smbios = {};       // The raw table, header included.
  std::vector<std::string> failures = {};  // Calls that fail, whatever their subject.
  std::string mac = {};                    // 12 hexadecimal digits.
  std::string time = {};                   // UTC, "YYYY-MM-DD hh:mm:ss.mmm"; Windows' clock when empty.

  std::string Json() const {
    Json::Value machine;
    Json::Value& cimv2 = machine["wmi"]["root\\cimv2"];
    Json::Value product(Json::objectValue);
    for (const auto& [property, value] : {std::pair{"Vendor", vendor},
                                          {"Name", name},
                                          {"IdentifyingNumber", identifyingNumber},
                                          {"Version", version}}) {
      if (!value.empty()) product[property] = value;
    }
    cimv2["Win32_ComputerSystemProduct"].append(product);
    Json::Value bios;
    bios["Manufacturer"] = vendor.empty() ? "Firmware Co" : vendor;
    if (!biosVersion.isNull()) bios["BIOSVersion"] = biosVersion;
    cimv2["Win32_BIOS"].append(bios);
    Json::Value board;
    board["Manufacturer"] = "Board Co";
    if (!boardSerial.empty()) board["SerialNumber"] = boardSerial;
    cimv2["Win32_BaseBoard"].append(board);

    if (smbios) {
      std::string hex;
      char digits[3];
      for (const uint8_t byte : *smbios) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        hex += digits;
      }
      machine["smbios"] = hex;
    }
    for (const std::string& call : failures) {
      Json::Value failure;
      failure["call"] = call;
      machine["failures"].append(failure);
    }
    if (!mac.empty()) {
      Json::Value adapter;
      adapter["name"] = "{7A3C9E21-4B5D-4F60-8A1B-2C3D4E5F6071}";
      adapter["description"] = "Ethernet Controller";
      adapter["type"] = 6;
      adapter["mac"] = mac;
      adapter["ip"] = "192.168.1.23";
      adapter["pnp"] = "PCI\\VEN_8086&DEV_15F3&SUBSYS_00008086&REV_03\\3&11583659&0&FE";
      machine["adapters"].append(adapter);
    }
    if (!time.empty()) machine["time"] = time;
    return WriteJson(machine);
  }
};

// A list-valued property.
inline Json::Value TextList(const std::vector<std::string>& texts) {
  Json::Value list(Json::arrayValue);
  for (const std::string& text : texts) list.append(text);
  return list;
}

// The firmware's table with a system-information structure of that formatted length.
inline TBytes FirmwareWithSystem(size_t length, std::initializer_list<std::string_view> texts) {
  return SmbiosTableBytes({SystemInformation(length, texts), SmbiosEndOfTable()});
}
