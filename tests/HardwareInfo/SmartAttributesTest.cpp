#include <gtest/gtest.h>

#include "HardwareInfo/PowerOnHours.h"
#include "HardwareInfo/SmartAttributes.h"
#include "tests/HardwareInfo/AtaFixtures.h"

namespace {

TSmartValues Parse(const CSmartTable& table, int unit = kPowerOnHours) {
  TSmartValues values;
  EXPECT_TRUE(ParseSmartAttributes(table.Bytes(), unit, values));
  return values;
}

TEST(SmartAttributes, ReadsHoursCyclesAndTemperature) {
  const TSmartValues values =
      Parse(CSmartTable().Entry(1, 0).Entry(9, 6626).Entry(12, 598).Entry(194, 0x0000'0014'0026));
  EXPECT_EQ(values.powerOnHours, 6626);
  EXPECT_EQ(values.powerCycleCount, 598);
  EXPECT_EQ(values.temperature, 38);  // the lowest byte; the others hold the lowest and highest seen
}

TEST(SmartAttributes, OnlyTheLowThirtyTwoBitsCountAsTime) {
  EXPECT_EQ(Parse(CSmartTable().Entry(9, 0x70B3'0000'1119)).powerOnHours, 4377);
  EXPECT_EQ(Parse(CSmartTable().Entry(9, 121017), kPowerOnMinutes).powerOnHours, 2016);
}

TEST(SmartAttributes, HoursAboveABaseLoseTheBaseAndTheHighByte) {
  EXPECT_EQ(Parse(CSmartTable().Entry(9, 0x55'00'0000 + 894803 + 1000), kPowerOnHoursAboveBase).powerOnHours, 1000);
  EXPECT_EQ(Parse(CSmartTable().Entry(9, 894802), kPowerOnHoursAboveBase).powerOnHours, 0);
}

TEST(SmartAttributes, WhatTheTableLacksKeepsItsDefault) {
  const TSmartValues values = Parse(CSmartTable().Entry(5, 3).Entry(194, 0));
  EXPECT_EQ(values.powerOnHours, -1);
  EXPECT_EQ(values.powerCycleCount, 0);
  EXPECT_EQ(values.temperature, 0);

  TSmartValues none;
  EXPECT_FALSE(ParseSmartAttributes(CSmartTable().Bytes(), kPowerOnHours, none));
  EXPECT_EQ(none.powerOnHours, -1);
}

TEST(SmartAttributes, ATemperatureAbove99IsUnknownAndAZeroKeepsTheEarlierOne) {
  EXPECT_EQ(Parse(CSmartTable().Entry(194, 34).Entry(194, 120)).temperature, 0);
  EXPECT_EQ(Parse(CSmartTable().Entry(194, 34).Entry(194, 0)).temperature, 34);
  EXPECT_EQ(Parse(CSmartTable().Entry(194, 34).Entry(194, 41)).temperature, 41);
}

TEST(SmartAttributes, AnEntryCutShortIsNotRead) {
  CSmartTable table;
  table.Entry(12, 550).Entry(9, 4377);
  TSmartValues values;
  // The second entry ends at byte 26.
  EXPECT_TRUE(ParseSmartAttributes(std::span(table.Bytes()).first(25), kPowerOnHours, values));
  EXPECT_EQ(values.powerCycleCount, 550);
  EXPECT_EQ(values.powerOnHours, -1);
  EXPECT_FALSE(ParseSmartAttributes({}, kPowerOnHours, values));
}

TEST(SmartAttributes, TheWmiTableIsScannedToItsEnd) {
  CSmartTable table;
  table.Entry(9, 10).Entry(194, 45);
  EXPECT_EQ(ScanSmartTemperature(table.Bytes()), 45);
  EXPECT_EQ(ScanSmartTemperature(std::span(table.Bytes()).first(20)), 45);
  EXPECT_EQ(ScanSmartTemperature(std::span(table.Bytes()).first(19)), 0);  // its byte 5 is missing
  EXPECT_EQ(ScanSmartTemperature(CSmartTable().Entry(194, 45).Entry(194, 0).Bytes()), 0);
  EXPECT_EQ(ScanSmartTemperature({}), 0);

  // Beyond the 30 entries of a SMART READ DATA table, as long as the array goes.
  std::vector<uint8_t> longer(2 + 40 * 12);
  longer[2 + 35 * 12] = 194;
  longer[2 + 35 * 12 + 5] = 52;
  EXPECT_EQ(ScanSmartTemperature(longer), 52);
}

}  // namespace
