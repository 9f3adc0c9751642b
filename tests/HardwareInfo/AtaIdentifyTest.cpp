#include <gtest/gtest.h>

#include "HardwareInfo/AtaIdentify.h"
#include "tests/HardwareInfo/AtaFixtures.h"

namespace {

TEST(AtaIdentify, ReadsTheSwappedTextsAndTheNumbers) {
  CIdentifyData data;
  data.Serial("  5NJ0R13A").Firmware("3.CME").Model("ST9100821AS").Word(21, 16384).Word(80, 0x01F0).Word(217, 7200);
  const TAtaIdentity identity = DecodeAtaIdentify(data.Bytes());
  EXPECT_EQ(identity.serialNumber, "5NJ0R13A");
  EXPECT_EQ(identity.firmware, "3.CME");
  EXPECT_EQ(identity.model, "ST9100821AS");
  EXPECT_EQ(identity.bufferSize, 8 * 1024 * 1024);
  EXPECT_EQ(identity.majorVersion, 8);
  EXPECT_EQ(identity.rotationRate, "7200 RPM");
}

TEST(AtaIdentify, TheRotationRateIsShownFromAta7AsTheDiskGivesIt) {
  struct TCase {
    uint16_t word80, word217;
    const char* rotationRate;
  };
  const TCase cases[] = {
      {0x00FC, 1, "1 RPM"},  // solid state
      {0x00FC, 0, "0 RPM"},  // not reported
      {0x007E, 5400, ""},    // ATA-6 has no such word
      {0xFFFF, 5400, ""},
  };
  for (const TCase& test : cases) {
    const TAtaIdentity identity =
        DecodeAtaIdentify(CIdentifyData().Word(80, test.word80).Word(217, test.word217).Bytes());
    EXPECT_EQ(identity.rotationRate, test.rotationRate) << std::hex << test.word80;
  }
}

TEST(AtaIdentify, NoDataDecodesAsEmptyAndAShortAnswerStopsWhereItEnds) {
  const TAtaIdentity none = DecodeAtaIdentify(CIdentifyData().Bytes());
  EXPECT_EQ(none.model, "");
  EXPECT_EQ(none.serialNumber, "");
  EXPECT_EQ(none.bufferSize, 0);
  EXPECT_EQ(none.transferMode.code, 1);
  EXPECT_STREQ(none.transferMode.text, "");

  CIdentifyData data;
  data.Model("WDC WD2500JS-75NCB3").Word(80, 0x00FE).Word(21, 8);
  // 29 words: the buffer size and two words of the model, nothing beyond.
  const TAtaIdentity cut = DecodeAtaIdentify(std::span(data.Bytes()).first(58));
  EXPECT_EQ(cut.model, "WDC");
  EXPECT_EQ(cut.bufferSize, 4096);
  EXPECT_EQ(cut.majorVersion, 0);
  EXPECT_EQ(DecodeAtaIdentify(std::span(data.Bytes()).first(57)).model, "WD");  // half a word is no word
  EXPECT_EQ(DecodeAtaIdentify({}).model, "");
}

TEST(AtaIdentify, TheFastestLinkDecidesTheTransferMode) {
  struct TCase {
    uint16_t word63, word76, word88;
    const char* text;
    int code;
  };
  const TCase cases[] = {
      {0x0000, 0x0000, 0x0000, "", 1},
      {0x0407, 0x0000, 0x0000, "PIO / DMA", 2},
      {0x0407, 0x0000, 0x0001, "Ultra DMA/16", 3},
      {0x0007, 0x0000, 0x203F, "Ultra DMA/100", 8},
      {0x0007, 0x0000, 0x407F, "Ultra DMA/133", 9},
      {0x0007, 0x000E, 0x407F, "SATA/600", 12},
      {0x0007, 0x0106, 0x407F, "SATA/300", 11},
      {0x0007, 0x0502, 0x203F, "SATA/150", 10},
      {0x0007, 0x0016, 0x407F, "Unknown", 0},
      // A SATA disk without speed bits keeps the code of its parallel modes.
      {0x0000, 0x0100, 0x0020, "SATA/150", 8},
      {0x0007, 0xFFFF, 0x001F, "Ultra DMA/66", 7},
  };
  for (const TCase& test : cases) {
    const TAtaTransferMode mode = GetTransferMode(test.word63, test.word76, test.word88);
    EXPECT_STREQ(mode.text, test.text) << std::hex << test.word76 << " " << test.word88;
    EXPECT_EQ(mode.code, test.code) << std::hex << test.word76 << " " << test.word88;
  }
}

TEST(AtaIdentify, TheMajorVersionIsTheHighestSupported) {
  EXPECT_EQ(GetMajorVersionName(0x01F0), 8);
  EXPECT_EQ(GetMajorVersionName(0x7FFE), 14);
  EXPECT_EQ(GetMajorVersionName(0x8000), 0);  // bit 15 names no version
  EXPECT_EQ(GetMajorVersionName(0x0001), 0);
  EXPECT_EQ(GetMajorVersionName(0xFFFF), 0);
  EXPECT_EQ(GetMajorVersionName(0), 0);
}

}  // namespace
