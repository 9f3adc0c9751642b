#include <gtest/gtest.h>

#include "HardwareInfo/PowerOnHours.h"

namespace {

TEST(PowerOnHours, TheDriveFamilyChoosesTheUnit) {
  struct TCase {
    const char* model;
    const char* firmware;
    int major, code;
    EPowerOnUnit unit;
  };
  const TCase cases[] = {
      {"WDC WD2500JS-75NCB3", "10.02E04", 7, 11, kPowerOnHours},
      {"", "", 0, 1, kPowerOnHours},
      {"FUJITSU MHV2080AH", "00850028", 7, 8, kPowerOnSeconds},
      {"Fujitsu MHZ2250BH", "0000000C", 8, 11, kPowerOnHours},
      {"HITACHI_DK23EA-40", "00K0A0B0", 5, 5, kPowerOnMinutes},
      {"Maxtor 96147H8", "BAC51KJ0", 6, 8, kPowerOnMinutes},
      {"Maxtor 96147H8", "BAC51KJ0", 6, 11, kPowerOnHours},
      {"MAXTOR 6L080J4", "A93.0500", 6, 8, kPowerOnHours},
      {"Maxtor 7H500F0", "HA43", 7, 10, kPowerOnHours},
      {"SAMSUNG SP1614C", "SW100-24", 7, 10, kPowerOnHalfMinutes},
      {"SAMSUNG SP1614C", "SW100-24", 7, 11, kPowerOnHours},
      {"SAMSUNG HD080HJ", "WT100-39", 7, 10, kPowerOnHalfMinutes},
      {"SAMSUNG HD080HJ", "WT100-22", 7, 10, kPowerOnHours},
      {"SAMSUNG HD080HJ", "ZZ", 7, 10, kPowerOnHours},
      {"SAMSUNG HM160HC", "LQ100-10", 7, 10, kPowerOnHalfMinutes},
      {"CFD_CSSD-S6TM128NMPQ", "VM21", 8, 11, kPowerOnTenMinutes},
      {"CFD_CSSD-S6TM256NMPQ", "VN21X", 8, 11, kPowerOnTenMinutes},
      {"CFD_CSSD-S6TM128NMPQ", "VM22", 8, 11, kPowerOnHours},
      {"PLEXTOR PX-256M2P", "", 8, 11, kPowerOnTenMinutes},
      {"PLEXTOR PX-128M2P", "1.058", 8, 11, kPowerOnTenMinutes},
      {"PLEXTOR PX-128M2P", "1.059", 8, 11, kPowerOnHours},
      {"PLEXTOR PX-128M2P", "v1.10", 8, 11, kPowerOnTenMinutes},  // no number
      {"corsair performance pro", "1.03", 8, 12, kPowerOnTenMinutes},
      {"Corsair Performance Pro", "1.10", 8, 12, kPowerOnHours},
      {"INTEL SSDSC2CW120A3", "400i", 8, 12, kPowerOnHoursAboveBase},
      {"INTEL SSDSC2CT060A3", "300i", 8, 12, kPowerOnHoursAboveBase},
      {"INTEL SSDSA2MH080G1GC", "045C8820", 7, 11, kPowerOnHours},
  };
  for (const TCase& test : cases) {
    EXPECT_EQ(GetPowerOnHoursUnit(test.model, test.firmware, test.major, test.code), test.unit)
        << test.model << " " << test.firmware << " code " << test.code;
  }
}

TEST(PowerOnHours, EachUnitConvertsToWholeHours) {
  struct TCase {
    uint32_t raw;
    int unit;
    uint32_t hours;
  };
  const TCase cases[] = {
      {5000, kPowerOnHours, 5000},
      {121017, kPowerOnMinutes, 2016},
      {240, kPowerOnHalfMinutes, 2},
      {7199, kPowerOnSeconds, 1},
      {65, kPowerOnTenMinutes, 10},
      {1000, kPowerOnHoursAboveBase, 1000},
      {0xFFFFFFFF, kPowerOnHours, 0xFFFFFFFF},
      {5000, kPowerOnUnitNone, 0},
      {5000, 7, 0},
  };
  for (const TCase& test : cases) {
    EXPECT_EQ(ConvertPowerOnHours(test.raw, test.unit), test.hours) << test.raw << " unit " << test.unit;
  }
}

}  // namespace
