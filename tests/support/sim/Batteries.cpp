// Batteries and their class driver. "batteries": [{"manufacturer": "…", "uniqueId": "…", "chemistry": "LION",
// "technology": 1, "designedCapacity": 57000, "fullChargedCapacity": 51300, "powerState": 1, "capacity": 40000,
// "voltage": 12345}]; a battery answers only the information that its member holds.
#include <windows.h>

#include <poclass.h>
#include <winioctl.h>

#include <algorithm>
#include <cstring>

#include "Common/text/Convert.h"
#include "tests/support/sim/Devices.h"
#include "tests/support/sim/Machine.h"

namespace {

// As Windows lists a battery of the ACPI control-method class.
constexpr std::wstring_view kBatteryPrefix = L"\\\\?\\ACPI#PNP0C0A#";
constexpr std::wstring_view kBatteryInterface = L"#{72631e54-78a4-11d0-bcf7-00aa00b7b32a}";

template <typename T>
bool WriteStruct(const T& value, std::span<BYTE> output, DWORD& written, DWORD& error) {
  if (output.size() < sizeof(T)) return sim::Refuse(error, ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(output.data(), &value, sizeof(T));
  written = sizeof(T);
  return true;
}

class CBattery final : public sim::CDevice {
 public:
  CBattery(CJsonView description, ULONG defaultTag)
      : m_description(std::move(description)),
        m_tag(static_cast<ULONG>(m_description["tag"].Int().value_or(static_cast<int>(defaultTag)))) {}

  bool Control(DWORD code, std::span<const BYTE> input, std::span<BYTE> output, DWORD& written, DWORD& error) override {
    switch (code) {
      case IOCTL_BATTERY_QUERY_TAG: return QueryTag(input, output, written, error);
      case IOCTL_BATTERY_QUERY_INFORMATION: return QueryInformation(input, output, written, error);
      case IOCTL_BATTERY_QUERY_STATUS: return QueryStatus(input, output, written, error);
      default: return sim::Refuse(error, ERROR_INVALID_FUNCTION);
    }
  }

 private:
  ULONG Number(const char* member) const { return static_cast<ULONG>(m_description[member].Int().value_or(0)); }

  bool QueryTag(std::span<const BYTE> input, std::span<BYTE> output, DWORD& written, DWORD& error) const {
    ULONG wait = 0;
    if (!sim::ReadStruct(input, wait)) return sim::Refuse(error, ERROR_INVALID_PARAMETER);
    // A slot without a battery has no tag; the driver gives up when the wait ends.
    if (m_tag == BATTERY_TAG_INVALID) return sim::Refuse(error, ERROR_FILE_NOT_FOUND);
    return WriteStruct(m_tag, output, written, error);
  }

  bool QueryInformation(std::span<const BYTE> input, std::span<BYTE> output, DWORD& written, DWORD& error) const {
    BATTERY_QUERY_INFORMATION query;
    if (!sim::ReadStruct(input, query)) return sim::Refuse(error, ERROR_INVALID_PARAMETER);
    if (query.BatteryTag != m_tag || m_tag == BATTERY_TAG_INVALID) return sim::Refuse(error, ERROR_FILE_NOT_FOUND);

    switch (query.InformationLevel) {
      case BatteryInformation: {
        BATTERY_INFORMATION information{};
        information.Capabilities = BATTERY_SYSTEM_BATTERY;
        information.Technology = static_cast<UCHAR>(Number("technology"));
        const std::string chemistry = m_description["chemistry"].Text().value_or("");
        std::memcpy(information.Chemistry, chemistry.data(), std::min(chemistry.size(), sizeof(information.Chemistry)));
        information.DesignedCapacity = Number("designedCapacity");
        information.FullChargedCapacity = Number("fullChargedCapacity");
        information.CycleCount = Number("cycleCount");
        return WriteStruct(information, output, written, error);
      }
      case BatteryTemperature: return WriteNumber("temperature", output, written, error);
      case BatteryEstimatedTime: return WriteNumber("estimatedTime", output, written, error);
      case BatteryDeviceName: return WriteText("deviceName", output, written, error);
      case BatteryManufactureName: return WriteText("manufacturer", output, written, error);
      case BatteryUniqueID: return WriteText("uniqueId", output, written, error);
      case BatterySerialNumber: return WriteText("serialNumber", output, written, error);
      case BatteryManufactureDate: {
        int year = 0, month = 0, day = 0;
        const auto date = m_description["manufactureDate"].Text();
        if (!date || std::sscanf(date->c_str(), "%d-%d-%d", &year, &month, &day) != 3) {
          return sim::Refuse(error, ERROR_INVALID_FUNCTION);
        }
        const BATTERY_MANUFACTURE_DATE made{static_cast<UCHAR>(day), static_cast<UCHAR>(month),
                                            static_cast<USHORT>(year)};
        return WriteStruct(made, output, written, error);
      }
      default: return sim::Refuse(error, ERROR_INVALID_FUNCTION);
    }
  }

  bool WriteNumber(const char* member, std::span<BYTE> output, DWORD& written, DWORD& error) const {
    if (!m_description[member].Int()) return sim::Refuse(error, ERROR_INVALID_FUNCTION);
    return WriteStruct(Number(member), output, written, error);
  }

  // A text goes out wide, with its terminator, or not at all.
  bool WriteText(const char* member, std::span<BYTE> output, DWORD& written, DWORD& error) const {
    const auto text = m_description[member].WideText();
    if (!text) return sim::Refuse(error, ERROR_INVALID_FUNCTION);
    const size_t size = (text->GetLength() + 1) * sizeof(wchar_t);
    if (output.size() < size) return sim::Refuse(error, ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(output.data(), text->GetString(), size);
    written = static_cast<DWORD>(size);
    return true;
  }

  bool QueryStatus(std::span<const BYTE> input, std::span<BYTE> output, DWORD& written, DWORD& error) const {
    BATTERY_WAIT_STATUS wait;
    if (!sim::ReadStruct(input, wait)) return sim::Refuse(error, ERROR_INVALID_PARAMETER);
    if (wait.BatteryTag != m_tag || m_tag == BATTERY_TAG_INVALID) return sim::Refuse(error, ERROR_FILE_NOT_FOUND);
    const BATTERY_STATUS status{Number("powerState"), Number("capacity"), Number("voltage"),
                                static_cast<LONG>(Number("rate"))};
    return WriteStruct(status, output, written, error);
  }

  CJsonView m_description;
  ULONG m_tag;
};

}  // namespace

namespace sim {

std::wstring BatteryPath(size_t index) {
  return std::wstring(kBatteryPrefix) + std::to_wstring(index + 1) + std::wstring(kBatteryInterface);
}

bool IsBatteryPath(std::wstring_view path) { return StartsWithNoCase(path, kBatteryPrefix); }

std::unique_ptr<CDevice> OpenBattery(std::wstring_view path) {
  const std::vector<CJsonView> batteries = Machine()["batteries"].Elements();
  for (size_t index = 0; index < batteries.size(); ++index) {
    if (EqualsNoCase(BatteryPath(index), path)) {
      return std::make_unique<CBattery>(batteries[index], static_cast<ULONG>(index + 1));
    }
  }
  return nullptr;
}

}  // namespace sim
