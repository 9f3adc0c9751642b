#include <gtest/gtest.h>

#include "Common/system/StaticTables.h"

namespace {

TEST(StaticTables, MemoryTypesFollowWmiThenSmbios) {
  struct {
    int code;
    const wchar_t* name;
  } const names[] = {
      {0, L"未知"},
      {3, L"Synchronous DRAM"},
      {22, L"DDR2 FB-DIMM"},
      {23, L""},
      {24, L"DDR3"},
      {26, L"DDR4"},
      {31, L"Logical non-volatile device"},
      {34, L"DDR5"},
      {35, L"LPDDR5"},
      {36, L"未知"},
      {-1, L"未知"},
  };
  for (const auto& [code, name] : names) EXPECT_EQ(GetMemoryTypeName(code), name) << code;
  EXPECT_EQ(g_configsKeyPath, L"SOFTWARE\\Ostrel\\TideWatch\\Configs");
}

}  // namespace
