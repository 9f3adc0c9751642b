#include <gmock/gmock.h>

#include "biz/MemorySpec.h"

namespace {

using TItems = std::vector<std::pair<CStringW, CStringW>>;

// type, size, speed, maximum, on board
std::vector<std::vector<CStringW>> Read(const TItems& items, bool complete = true) {
  const TMemorySpecReading reading = ReadMemorySpecs(items);
  EXPECT_EQ(reading.incomplete, !complete);
  std::vector<std::vector<CStringW>> positions;
  for (const TMemorySpec& spec : reading.positions) {
    positions.push_back({spec.type, spec.size, spec.speed, spec.maxSize, spec.onBoard});
  }
  return positions;
}

using Position = std::vector<CStringW>;

TEST(MemorySpec, ReadsCapacityTypeAndSpeedUnderTheFirstLabelThatTheNameHolds) {
  EXPECT_EQ(Read({{L"12.内存容量", L"16GB"}, {L"13.内存类型", L"DDR4 3200MHz"}, {L"14.插槽数量", L"无"}}),
            (std::vector<Position>{Position{L"DDR4", L"16", L"3200MHz", L"16", L"1"}}));
  EXPECT_EQ(Read({{L"12.内存容量 13.内存类型", L"16GB DDR4 3200MHz"}, {L"14.插槽数量", L"无"}}),
            (std::vector<Position>{Position{L"", L"16", L"", L"16", L"1"}}));
  EXPECT_EQ(Read({{L"108.标配内存", L"8GB DDR4 3200MHz"}}),
            (std::vector<Position>{Position{L"DDR4", L"8", L"3200", L"8", L"1"}}));
}

TEST(MemorySpec, SharesTheStatedMaximumAmongTheSocketsOnceTheSolderedMemoryIsTaken) {
  const TItems soldered8AndOneSocket = {{L"12.内存容量", L"8GB"}, {L"14.插槽数量", L"1个板载，1个插槽空余"}};
  TItems items = soldered8AndOneSocket;
  items.push_back({L"110.支持最大内存", L"40GB"});
  EXPECT_EQ(Read(items),
            (std::vector<Position>{Position{L"", L"8", L"", L"8", L"1"}, Position{L"", L"0", L"", L"32", L"0"}}));

  // A maximum below the soldered memory leaves nothing for the socket, rather than wrapping around.
  items = soldered8AndOneSocket;
  items.push_back({L"110.支持最大内存", L"4GB"});
  EXPECT_EQ(Read(items),
            (std::vector<Position>{Position{L"", L"8", L"", L"8", L"1"}, Position{L"", L"0", L"", L"0", L"0"}}));

  EXPECT_EQ(Read({{L"14.插槽数量", L"2个插槽"}, {L"110.支持最大内存", L"64GB"}}),
            (std::vector<Position>{Position{L"", L"0", L"", L"32", L"0"}, Position{L"", L"0", L"", L"32", L"0"}}));
  EXPECT_EQ(Read({{L"108.标配内存", L"2*8GB DDR4-3200MHz，内存插槽数量：2"}, {L"110.支持最大内存", L"32GB"}}),
            (std::vector<Position>{Position{L"DDR4", L"8", L"3200", L"16", L"0"},
                                   Position{L"DDR4", L"8", L"3200", L"16", L"0"}}));
}

TEST(MemorySpec, EndsBeforeASocketWhoseMaximumIsNotStated) {
  EXPECT_EQ(Read({{L"12.内存容量", L"8GB"}, {L"14.插槽数量", L"1个板载，1个插槽空余"}}, false),
            (std::vector<Position>{Position{L"", L"8", L"", L"8", L"1"}}));
  EXPECT_EQ(Read({{L"108.标配内存", L"*"}, {L"15.最大内存容量", L"GB"}, {L"14.插槽数量", L"3"}}, false),
            (std::vector<Position>{Position{L"", L"0", L"", L"0", L"1"}}))
      << "text rules at the very edges read nothing outside the notes";
}

TEST(MemorySpec, TellsASingleDigit) {
  for (const wchar_t* digit : {L"0", L"9"}) EXPECT_TRUE(IsSingleDigit(digit));
  for (const wchar_t* other : {L"", L"10", L"a", L"１"}) EXPECT_FALSE(IsSingleDigit(other));
}

}  // namespace
