#include "HardwareInfo/PowerOnHours.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace {

constexpr int kFirstSata300Code = 11;
constexpr int kFirstFujitsuHoursVersion = 8;
constexpr float kFirstHoursFirmware = 1.059f;  // firmware before it counts in ten minutes
constexpr int kSamsungHalfMinuteLow = -39, kSamsungHalfMinuteHigh = -23;

struct TDrive {
  std::string_view model;  // upper case
  std::string_view firmware;
  int majorVersion;
  int transferCode;
};

bool BeginsWith(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

bool BeginsWithAny(std::string_view text, std::initializer_list<std::string_view> prefixes) {
  for (const std::string_view prefix : prefixes) {
    if (BeginsWith(text, prefix)) return true;
  }
  return false;
}

// A firmware that is no number counts as old.
bool IsFirmwareBefore(std::string_view firmware, float version) {
  const std::string text(firmware);
  char* end = nullptr;
  const float value = std::strtof(text.c_str(), &end);
  return end == text.c_str() || value < version;
}

EPowerOnUnit Fujitsu(const TDrive& drive) {
  return drive.majorVersion < kFirstFujitsuHoursVersion ? kPowerOnSeconds : kPowerOnHours;
}

EPowerOnUnit Hitachi(const TDrive&) { return kPowerOnMinutes; }

EPowerOnUnit Maxtor(const TDrive& drive) {
  if (drive.transferCode >= kFirstSata300Code) return kPowerOnHours;
  if (BeginsWithAny(drive.model, {"MAXTOR 6H", "MAXTOR 7H500", "MAXTOR 6L0", "MAXTOR 4K"})) return kPowerOnHours;
  return kPowerOnMinutes;
}

EPowerOnUnit Samsung(const TDrive& drive) {
  if (drive.transferCode >= kFirstSata300Code) return kPowerOnHours;
  const std::string_view firmware = drive.firmware;
  const std::string tail(firmware.substr(firmware.size() > 3 ? firmware.size() - 3 : 0));
  const long value = std::strtol(tail.c_str(), nullptr, 10);
  if (value >= kSamsungHalfMinuteLow && value <= kSamsungHalfMinuteHigh) return kPowerOnHalfMinutes;
  if (BeginsWithAny(drive.model, {"SAMSUNG SV", "SAMSUNG SP", "SAMSUNG HM", "SAMSUNG MP"})) return kPowerOnHalfMinutes;
  return kPowerOnHours;
}

// Decides only for the listed firmware; other drives of the model go on to the next rule.
EPowerOnUnit CfdSsd(const TDrive& drive) {
  return BeginsWithAny(drive.firmware, {"VM21", "VN21"}) ? kPowerOnTenMinutes : kPowerOnUnitNone;
}

EPowerOnUnit EarlySsdFirmware(const TDrive& drive) {
  return IsFirmwareBefore(drive.firmware, kFirstHoursFirmware) ? kPowerOnTenMinutes : kPowerOnUnitNone;
}

EPowerOnUnit IntelBase(const TDrive&) { return kPowerOnHoursAboveBase; }

struct TUnitRule {
  std::string_view pattern;                     // upper case
  bool anywhere;                                // else at the start of the model
  EPowerOnUnit (*decide)(const TDrive& drive);  // kPowerOnUnitNone: the next rule decides
};

// The first rule that decides wins; a drive that none names counts in hours.
constexpr TUnitRule kUnitRules[] = {
    {"FUJITSU", false, Fujitsu},
    {"HITACHI_DK", false, Hitachi},
    {"MAXTOR", false, Maxtor},
    {"SAMSUNG", false, Samsung},
    {"CFD_CSSD-S6TM128NMPQ", false, CfdSsd},
    {"CFD_CSSD-S6TM256NMPQ", false, CfdSsd},
    {"PX-128M2P", true, EarlySsdFirmware},
    {"PX-256M2P", true, EarlySsdFirmware},
    {"CORSAIR PERFORMANCE PRO", false, EarlySsdFirmware},
    {"INTEL SSDSC2CW", false, IntelBase},
    {"INTEL SSDSC2CT", false, IntelBase},
};

struct TUnitDivisor {
  EPowerOnUnit unit;
  uint32_t perHour;
};

constexpr TUnitDivisor kUnitDivisors[] = {
    {kPowerOnHours, 1},      {kPowerOnMinutes, 60},   {kPowerOnHalfMinutes, 120},
    {kPowerOnSeconds, 3600}, {kPowerOnTenMinutes, 6}, {kPowerOnHoursAboveBase, 1},
};

}  // namespace

EPowerOnUnit GetPowerOnHoursUnit(std::string_view model, std::string_view firmware, int majorVersion,
                                 int transferCode) {
  std::string upperModel(model);
  for (char& character : upperModel) character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
  const TDrive drive = {upperModel, firmware, majorVersion, transferCode};

  for (const TUnitRule& rule : kUnitRules) {
    const bool named = rule.anywhere ? drive.model.find(rule.pattern) != std::string_view::npos
                                     : BeginsWith(drive.model, rule.pattern);
    if (!named) continue;
    if (const EPowerOnUnit unit = rule.decide(drive); unit != kPowerOnUnitNone) return unit;
  }
  return kPowerOnHours;
}

uint32_t ConvertPowerOnHours(uint32_t raw, int unit) {
  for (const TUnitDivisor& divisor : kUnitDivisors) {
    if (divisor.unit == unit) return raw / divisor.perHour;
  }
  return 0;
}
