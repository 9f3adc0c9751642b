#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "Common/identity/SmbiosTable.h"
#include "tests/Common/identity/SmbiosFixture.h"

namespace {

std::vector<uint8_t> Types(const TSmbiosTable& table) {
  std::vector<uint8_t> types;
  for (const auto& structure : table.structures) types.push_back(structure.type);
  return types;
}

TEST(SmbiosTable, WalksTheStructuresInOrderUpToTheEndOfTable) {
  const auto raw = SmbiosTableBytes({
      SmbiosStructure(0, {1, 2, 0, 0xF0}, {"Vendor", "1.07"}),
      SystemInformation(27, {"Maker", "Model", "Rev", "SN-1", "SKU-9", "Family"}),
      SmbiosStructure(17, TBytes(0x18), {}),
      SmbiosEndOfTable(),
      SmbiosStructure(2, {1}, {"after the end"}),
  });
  const auto table = ParseSmbiosTable(raw);

  EXPECT_EQ(table.majorVersion, 3);
  EXPECT_EQ(table.minorVersion, 4);
  EXPECT_EQ(Types(table), (std::vector<uint8_t>{0, 1, 17}));
  EXPECT_EQ(table.Find(kSmbiosMemoryDevice), &table.structures[2]);
  EXPECT_EQ(table.Find(2), nullptr);

  const auto& system = *table.Find(kSmbiosSystemInformation);
  EXPECT_EQ(system.formatted.size(), 27u);
  EXPECT_EQ(system.formatted.data(), raw.data() + 8 + 4 + 4 + 13);
  EXPECT_EQ(system.StringAt(4), "Maker");
  EXPECT_EQ(system.StringAt(7), "SN-1");
  EXPECT_EQ(system.StringAt(26), "Family");
  EXPECT_EQ(system.Byte(8), 0x00);
  EXPECT_EQ(system.Byte(23), 0xFF);
  EXPECT_EQ(system.strings.size(), sizeof("Maker\0Model\0Rev\0SN-1\0SKU-9\0Family") - 1);
}

TEST(SmbiosTable, StringNumbersOutsideTheSetGiveTheEmptyText) {
  // The table points into the bytes, which must outlive it.
  const auto raw = SmbiosTableBytes({
      SmbiosStructure(11, {5}, {"one", "two", "three", "four"}),
      SmbiosStructure(11, {1}, {}),
  });
  const auto table = ParseSmbiosTable(raw);
  ASSERT_EQ(table.structures.size(), 2u);
  const auto& four = table.structures[0];
  EXPECT_EQ(four.String(0), "");
  EXPECT_EQ(four.String(1), "one");
  EXPECT_EQ(four.String(4), "four");
  EXPECT_EQ(four.StringAt(4), "");  // Number 5 of four.
  EXPECT_EQ(four.String(255), "");
  EXPECT_EQ(table.structures[1].String(1), "");
  EXPECT_TRUE(table.structures[1].strings.empty());
}

TEST(SmbiosTable, FieldsBeyondTheFormattedAreaAreNotThere) {
  const auto raw = SmbiosTableBytes({SystemInformation(25, {"a", "b", "c", "d", "e", "f"})});
  const auto table = ParseSmbiosTable(raw);
  const auto& system = table.structures.at(0);
  EXPECT_TRUE(system.Holds(8, 16));
  EXPECT_TRUE(system.Holds(24));
  EXPECT_FALSE(system.Holds(25));
  EXPECT_FALSE(system.Holds(20, 8));
  EXPECT_FALSE(system.Holds(SIZE_MAX, 2));
  // The string set begins where byte 25 would be; its first character is not a string number.
  EXPECT_EQ(system.Byte(25), 0);
  EXPECT_EQ(system.StringAt(25), "");
}

// Whatever the lengths claim, the walk stays inside the bytes received and keeps what it found before.
TEST(SmbiosTable, BrokenLengthsEndTheWalkInsideTheBytes) {
  const auto good = SmbiosStructure(0, {1}, {"BIOS"});
  const auto system = SystemInformation(27, {"Maker", "Model"});
  auto unterminated = SmbiosStructure(3, {1}, {"Case"});
  unterminated.resize(unterminated.size() - 1);
  auto shortLength = SmbiosStructure(3, {}, {});
  shortLength[1] = 3;

  struct TCase {
    const char* what;
    TBytes raw;
    size_t structures;
  } const cases[] = {
      {"a length of 0", SmbiosTableBytes({good, {4, 0, 0, 0, 0, 0}, system}), 1},
      {"a length below the header", SmbiosTableBytes({good, shortLength, system}), 1},
      {"a length past the end", SmbiosTableBytes({good, {4, 200, 0, 0, 0, 0}}), 1},
      {"a string set without its end", SmbiosTableBytes({good, unterminated}), 1},
      {"a claimed length beyond the bytes", SmbiosTableBytes({good, system}, 100'000), 2},
      {"a claimed length that cuts a structure", SmbiosTableBytes({good, system}, good.size() + 20), 1},
      {"a claimed length of 0", SmbiosTableBytes({good}, 0), 0},
      {"a header alone", SmbiosTableBytes({}), 0},
      {"less than a header", {0, 3, 4, 0, 9, 0, 0}, 0},
      {"a remainder below a structure header", SmbiosTableBytes({good, {1, 27, 0}}), 1},
  };
  // Each message names its case; SCOPED_TRACE would not do. On Windows, gtest's trace starts a thread
  // that watches this one, and under qemu a process that exits beside that thread crashes now and then.
  for (const auto& [what, raw, structures] : cases) {
    // A copy of exactly the bytes, so that nothing beyond them is there to be read.
    const auto exact = std::make_unique<uint8_t[]>(raw.size());
    std::copy(raw.begin(), raw.end(), exact.get());
    const auto table = ParseSmbiosTable({exact.get(), raw.size()});
    ASSERT_EQ(table.structures.size(), structures) << what;
    for (const auto& structure : table.structures) {
      EXPECT_GE(structure.formatted.data(), exact.get() + 8) << what;
      EXPECT_LE(structure.strings.data() + structure.strings.size(), exact.get() + raw.size()) << what;
    }
    if (structures > 0) {
      EXPECT_EQ(table.structures[0].String(1), "BIOS") << what;
    }
  }
}

}  // namespace
