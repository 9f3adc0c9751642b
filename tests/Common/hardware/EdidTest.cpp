#include <gmock/gmock.h>

#include "Common/hardware/Edid.h"
#include "tests/Common/hardware/EdidFixture.h"

namespace {

using TFields = std::vector<std::pair<std::string, std::string>>;

TFields Parse(std::span<const uint8_t> edid) {
  std::vector<TEdidField> fields;
  EXPECT_TRUE(ParserEDID(edid, fields));
  TFields pairs;
  for (const TEdidField& field : fields) pairs.emplace_back(field.key, field.value);
  return pairs;
}

TEST(Edid, ReadsTheMakerTheTimingAndTheDescriptorTextsInTheirOrder) {
  const auto edid = CEdidFixture()
                        .Maker(0x10, 0xAC)
                        .SerialNumber(0x12345678)
                        .Timing(0, 1920, 1080, 336, 189)
                        .Display(1, 0xFF, "CN0X12345678\n")
                        .Display(2, 0xFC, "P2419H\n      ")
                        .Display(3, 0xFD, "\x38\x4C\x1E\x53\x11");
  // d[12..14] = 0x50, 0xBD, 0x10 for 336 * 189 mm, whose diagonal is 15.177510 inches.
  EXPECT_EQ(edid.Bytes()[54 + 12], 0x50);
  EXPECT_EQ(edid.Bytes()[54 + 13], 0xBD);
  EXPECT_EQ(edid.Bytes()[54 + 14], 0x10);
  EXPECT_EQ(Parse(edid.Bytes()), (TFields{{"Manufacture", "Dell Inc."},
                                          {"MaxBitsPerPixelWidth", "1920"},
                                          {"MaxBitsPerPixelHeight", "1080"},
                                          {"Max.physicalWidth", "336"},
                                          {"Max.physicalHeight", "189"},
                                          {"Max Display Size", "15.177510"},
                                          {"Serial Number", "CN0X12345678\n"},
                                          {"Model Type", "P2419H\n      "}}));  // The padding stays.
}

TEST(Edid, TakesThePixelsOfTheFirstTimingAndTheFirstImageSizeThatIsThere) {
  const auto edid = CEdidFixture()
                        .Timing(0, 3840, 2160, 0, 0)
                        .Timing(1, 1920, 1080, 1440, 810)
                        .Timing(2, 1280, 720, 700, 390)
                        .Display(3, 0xFC, "TV\n");
  EXPECT_EQ(Parse(edid.Bytes()), (TFields{{"Manufacture", "Unknown Manufacturer"},
                                          {"MaxBitsPerPixelWidth", "3840"},
                                          {"MaxBitsPerPixelHeight", "2160"},
                                          {"Max.physicalWidth", "1440"},
                                          {"Max.physicalHeight", "810"},
                                          {"Max Display Size", "65.046472"},
                                          {"Model Type", std::string("TV\n\0\0\0\0\0\0\0\0\0\0", 13)},
                                          {"SerialNumber", "00"}}));
}

TEST(Edid, ShowsTheSerialNumberOnlyWithoutItsText) {
  struct {
    uint32_t number;
    const char* text;
  } const cases[] = {{0, "00"}, {5, "05"}, {0xAB, "AB"}, {0x1A2B3, "1A2B3"}, {0xFFFFFFFF, "FFFFFFFF"}};
  for (const auto& test : cases) {
    const auto fields = Parse(CEdidFixture().SerialNumber(test.number).Bytes());
    EXPECT_EQ(fields.back(), (std::pair<std::string, std::string>("SerialNumber", test.text))) << test.number;
  }
  const auto withText = Parse(CEdidFixture().SerialNumber(5).Display(0, 0xFF, "A1").Bytes());
  EXPECT_EQ(withText.size(), 2u);
  EXPECT_EQ(withText.back().first, "Serial Number");
}

TEST(Edid, NamesTheMakerOfEachCodeInItsTable) {
  struct {
    uint8_t high, low;
    const char* company;
  } const cases[] = {
      {0x10, 0xAC, "Dell Inc."},                 // D E L
      {0x4C, 0x2D, "Samsung Electric Company"},  // S A M, the table's last row
      {0x16, 0x08, "Epiphan Systems Inc. "},     // E P H, with its blank
      {0x3E, 0x71, "Ostrel Group Limited"},      // O S Q
      {0x6B, 0x5A, "Unknown Manufacturer"},      // Z Z Z
      {0x00, 0x00, "Unknown Manufacturer"},      // three characters 64
      {0x90, 0xAC, "Dell Inc."},                 // the word's top bit is not a letter's
  };
  for (const auto& test : cases) {
    const auto edid = CEdidFixture().Maker(test.high, test.low);
    EXPECT_EQ(GetPnpManufacturerName(edid.Bytes()), test.company) << int{test.high} << ' ' << int{test.low};
  }
}

TEST(Edid, ReadsAShortBlockAsIfZerosFollowedIt) {
  const auto full = CEdidFixture().Maker(0x10, 0xAC).SerialNumber(0xAB).Timing(0, 1920, 1080, 336, 189);
  EXPECT_EQ(Parse(std::span(full.Bytes()).first(16)), (TFields{{"Manufacture", "Dell Inc."}, {"SerialNumber", "AB"}}));
  // The timing's sizes lie beyond the cut at 54 + 12.
  EXPECT_EQ(Parse(std::span(full.Bytes()).first(54 + 12)).size(), 4u);
  EXPECT_EQ(Parse({}), (TFields{{"Manufacture", "Unknown Manufacturer"}, {"SerialNumber", "00"}}));

  std::vector<TEdidField> fields;
  EXPECT_FALSE(AddPreferredDetailedTiming(fields, std::span(full.Bytes()).subspan(54, 17)));
  EXPECT_TRUE(fields.empty());
}

TEST(Edid, ReadsOnlyTheBaseBlockOfALongerValue) {
  auto bytes = CEdidFixture().Maker(0x10, 0xAC).Bytes();
  bytes.resize(256, 0xFF);  // An extension block that is all ones.
  EXPECT_EQ(Parse(bytes), (TFields{{"Manufacture", "Dell Inc."}, {"SerialNumber", "00"}}));
}

}  // namespace
