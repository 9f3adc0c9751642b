#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Common/identity/IdentityValues.h"
#include "Common/identity/MachineIdentity.h"
#include "Common/identity/SmbiosSystemInfo.h"
#include "tests/Common/identity/IdentityMachine.h"
#include "tests/support/Deployment.h"

// The maker's rules on machines that Wine cannot be: each case runs in a process of its own, since the
// identity records are read once.
namespace {

constexpr char kBiosCode[] = "FCKT59AUS";
constexpr char kBiosCodeModel[] = "SOLA Tower 510";
constexpr char kFirmwareSerial[] = "SMB-SN-1";
constexpr wchar_t kFirmwareSerialText[] = L"SMB-SN-1";

TBytes Firmware(const char* manufacturer) {
  return FirmwareWithSystem(27, {manufacturer, "Board 9000", "Lumo 7 Pro", kFirmwareSerial, "SKU-9", "Family"});
}

// One machine: its product, its BIOS versions (a list, of which the first counts), its board's serial and
// the maker of its firmware's table (none when null); all its WMI queries fail at `failingCall` when set.
struct TRuleCase {
  const char* name;
  const char* vendor;
  std::string productName;
  const char* number;
  const char* version;
  std::vector<std::string> bios;
  const char* board;
  const char* firmware;
  const char* failingCall;
  // What the rules tell: both results are `result`.
  int result;
  const wchar_t* serial;
  std::wstring model;
  bool maker;
  bool krest;

  TIdentityMachine Machine() const {
    TIdentityMachine machine{.vendor = vendor, .name = productName, .identifyingNumber = number, .version = version};
    if (!bios.empty()) machine.biosVersion = TextList(bios);
    machine.boardSerial = board;
    if (firmware) machine.smbios = Firmware(firmware);
    if (failingCall) machine.failures = {failingCall};
    return machine;
  }
};

constexpr char kConnectServer[] = "IWbemLocator::ConnectServer";
const std::string kCode = std::string("  ") + kBiosCode + " ";
const std::string kName56 = "SOLA" + std::string(52, 'X');
const std::string kName55 = "SOLA" + std::string(51, 'X');

// clang-format off
const TRuleCase kCases[] = {
  // name                                  vendor    Name                       IdentifyingNumber  Version
  //   BIOSVersion               board           firmware  failingCall     result  serial                 model  maker  krest
  {"TrimmedSerialOfTheMaker",              "OSTREL", "21AHCTO1WW",              "  SN123456 ",     "SOLA 14 Gen 3",
     {},                         "",             nullptr,  nullptr,        1,      L"SN123456",           L"SOLA 14 Gen 3", true, false},
  // No case folding: "Ostrel" is another vendor, whose serial passes whatever its length.
  {"VendorOstrelInOtherCase",              "Ostrel", "To be filled by O.E.M.",  " 123456789012 ",  "Desk",
     {},                         "",             nullptr,  nullptr,        1,      L"123456789012",       L"To be filled by O.E.M.", false, false},
  {"KrestPadJoinsNameAndNumber",           "OSTREL", " AB12CD34EF ",            "SN123456",        "KrestPad Q7",
     {},                         "",             nullptr,  nullptr,        1,      L"AB12CD34EFSN123456", L"KrestPad Q7", true, true},
  {"KrestCentreB1IsNotTheBusinessLine",    "OSTREL", "Q1",                      "SN123456",        "KrestCentre B1",
     {},                         "",             nullptr,  nullptr,        1,      L"SN123456",           L"KrestCentre B1", true, false},
  {"KrestCentreW1IsTheBusinessLine",       "OSTREL", "Q1",                      "SN123456",        "KrestCentre W1",
     {},                         "",             nullptr,  nullptr,        1,      L"Q1SN123456",         L"KrestCentre W1", true, true},
  {"BoardSerialWhenTheNumberIsNotASerial", "OSTREL", "Q1",                      "123456789012",    "SOLA 3",
     {},                         " MB12345678 ", nullptr,  nullptr,        1,      L"MB12345678",         L"SOLA 3", true, false},
  {"FirmwareSerialWhenNeitherIsASerial",   "OSTREL", "Q1",                      "123456789012",    "SOLA 3",
     {},                         "L1HF2AB00CK",  "Acme",   nullptr,        1,      kFirmwareSerialText,   L"SOLA 3", true, false},
  // The firmware's maker, in any case, names its version; another maker its product.
  {"FirmwareModelOfTheMaker",              "OSTREL", "",                        "",                "",
     {},                         "",             "Ostrel", nullptr,        1,      kFirmwareSerialText,   L"Lumo 7 Pro", true, false},
  {"FirmwareModelOfAnotherMaker",          "Acme",   "",                        "",                "",
     {},                         "",             "Acme",   nullptr,        1,      kFirmwareSerialText,   L"Board 9000", false, false},
  // The first BIOS version, trimmed, is looked up in the deployment's table.
  {"BiosCodeNamesTheModel",                "OSTREL", "Q1",                      "SN123456",        "Desk",
     {kCode, "OSTREL - 1"},      "",             nullptr,  nullptr,        1,      L"SN123456",           L"SOLA Tower 510", true, false},
  {"BiosCodeOnlyAsFirstElement",           "OSTREL", "Q1",                      "SN123456",        "Desk",
     {"OSTREL - 1", kBiosCode},  "",             nullptr,  nullptr,        1,      L"SN123456",           L"Desk", true, false},
  // A Name that does not fit its 56 bytes is not stored; 55 characters do.
  {"NameOf56BytesIsDropped",               "OSTREL", kName56,                   "SN123456",        "VOTA 5",
     {},                         "",             nullptr,  nullptr,        1,      L"SN123456",           L"VOTA 5", true, false},
  {"NameOf55BytesIsKept",                  "OSTREL", kName55,                   "SN123456",        "VOTA 5",
     {},                         "",             nullptr,  nullptr,        1,      L"SN123456",           L"SOLA" + std::wstring(51, L'X'), true, false},
  {"FailedQueriesAnswer0",                 "OSTREL", "",                        "SN123456",        "",
     {},                         "",             "Acme",   kConnectServer,  0,      kFirmwareSerialText,   L"Board 9000", false, false},
};
// clang-format on

class MakerRules : public testing::TestWithParam<TRuleCase> {
 protected:
  MakerRules() : m_machine(GetParam().Machine().Json()) {
    Json::Value settings = MakeSettings();
    settings["biosCodes"][kBiosCode] = kBiosCodeModel;
    InstallSettings(settings);
  }

 private:
  CAttachedMachine m_machine;
};

TEST_P(MakerRules, TellTheSerialAndTheModel) {
  const TRuleCase& rule = GetParam();
  wchar_t text[kMachineTextSize] = L"junk";
  EXPECT_EQ(QueryMachineSerial(text), rule.result);
  EXPECT_EQ(CStringW(text), rule.serial);
  EXPECT_EQ(QueryMachineModel(text), rule.result);
  EXPECT_EQ(CStringW(text), rule.model.c_str());
  EXPECT_EQ(isOstrel(), rule.maker);
  EXPECT_EQ(isKrest(), rule.krest);
}

INSTANTIATE_TEST_SUITE_P(Machines, MakerRules, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TRuleCase>& info) { return std::string(info.param.name); });

// After a failed query the first answer is empty, and the firmware's serial, which the query fell back
// to, is kept for the later ones: the services have always seen it so.
TEST(MakerRulesFailedQuery, TheFirstSerialIsEmptyAndTheFallbackIsKept) {
  const CAttachedMachine machine(
      TIdentityMachine{.smbios = Firmware("Acme"), .failures = {"IWbemLocator::ConnectServer"}}.Json());
  EXPECT_EQ(GetSerialNumber(), L"");
  EXPECT_EQ(GetSerialNumber(), kFirmwareSerialText);
}

// SMBIOS 2.3's system structure has 25 bytes: a UUID, but neither SKU number nor family.
TEST(MakerRulesFirmware, ASystemStructureOf25BytesHasNoSkuOrFamily) {
  const CAttachedMachine machine(TIdentityMachine{
      .smbios = FirmwareWithSystem(25, {"Acme", "Board 9000", "Rev", kFirmwareSerial, "SKU-9", "Family"})}
                                     .Json());
  const TSmbiosSystemInfo& info = GetSmbiosSystemInfo();
  EXPECT_EQ(info.manufacturer, L"Acme");
  EXPECT_EQ(info.serialNumber, kFirmwareSerialText);
  EXPECT_EQ(info.uuid, L"00112233445566778899AABBCCDDEEFF");
  EXPECT_EQ(info.skuNumber, L"");
  EXPECT_EQ(info.family, L"");
}

}  // namespace
