#include <gtest/gtest.h>

#include "Common/identity/MachineRules.h"

namespace {

TEST(MachineRules, SerialLengthsAndTheMakersVendor) {
  for (const auto* valid : {"SN123456", "AB12CD34EF"}) EXPECT_TRUE(IsValidSerialLength(valid)) << valid;
  for (const auto* invalid : {"", "SN12345", "SN1234567", "AB12CD34EF1", "SN123456789012"}) {
    EXPECT_FALSE(IsValidSerialLength(invalid)) << invalid;
  }
  EXPECT_TRUE(IsMakerVendor("  OSTREL\t"));
  EXPECT_FALSE(IsMakerVendor("Ostrel"));
  EXPECT_FALSE(IsMakerVendor("OSTREL Inc."));
  EXPECT_EQ(TrimmedText(" \t SN123456 \r\n"), "SN123456");
  EXPECT_EQ(TrimmedText("   "), "");
}

TEST(MachineRules, BusinessLineVersions) {
  struct TCase {
    const char* version;
    bool businessLine;
  } const cases[] = {
      {"KrestPad Q7", true},   {"  KrestStation 2", true}, {"KrestCentre W1", true},
      {"KrestCentre A", true}, {"KrestCentre B1", false},  {"KrestCentre ", false},
      {"KrestCentre", false},  {"krestpad Q7", false},     {"Vota KrestPad", false},
  };
  for (const auto& [version, businessLine] : cases) EXPECT_EQ(IsBusinessLineVersion(version), businessLine) << version;
}

TEST(MachineRules, TheModelComesFromTheNameOrTheVersion) {
  struct TCase {
    const char* name;
    const char* version;
    bool isMaker;
    const char* model;
  } const cases[] = {
      {" SOLA Q1 ", "x", false, "SOLA Q1"},                       // A line word: the Name, trimmed.
      {"sola q1", "x", false, "sola q1"},                         // Words are looked for upper-cased.
      {"To be filled by O.E.M.", " Vota 5 ", false, " Vota 5 "},  // The Version, as stored.
      {"To be filled by O.E.M.", "1.0", true, "1.0"},             // The maker's machine: the Version.
      {" To be filled by O.E.M.", "1.0", false, " To be filled by O.E.M."},
      {"ostrel product SOLA", "1.0", false, "ostrel product SOLA"},  // A placeholder in any case.
      {"ostrel product SOLA", "LUMO 3", false, "LUMO 3"},
      {"SOLA INVALID", "2.0", true, "2.0"},
      {"Invalid SOLA", "2.0", false, "Invalid SOLA"},
      {"KREST X", "OSTREL 9", false, "KREST X"},
      {"Pad", "ostrel 9", false, "ostrel 9"},  // "OSTREL" is a line word of the Version only.
  };
  for (const auto& [name, version, isMaker, model] : cases) {
    EXPECT_EQ(ChooseModel(name, version, isMaker), model) << name << " / " << version;
  }
}

}  // namespace
