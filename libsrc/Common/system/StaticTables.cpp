#include "Common/system/StaticTables.h"

#include <list>
#include <map>

#include "Common/text/LString.h"
#include "Platform/Com.h"

// These are built in the order of their definitions and destroyed in the reverse order. Several are
// read by nothing; start-up builds them all the same.

namespace {

const bvrk::basiclibrary::LString g_base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const std::map<int, int> g_unusedMap;
const std::list<int> g_unusedList;
const bvrk::basiclibrary::LString g_emptyString;
const bvrk::basiclibrary::LWString g_emptyWideString;

const std::wstring g_memoryTypeNames[] = {
    L"未知",       L"Other",  L"DRAM",         L"Synchronous DRAM",
    L"Cache DRAM", L"EDO",    L"EDRAM",        L"VRAM",
    L"SRAM",       L"RAM",    L"ROM",          L"Flash",
    L"EEPROM",     L"FEPROM", L"EPROM",        L"CDRAM",
    L"3DRAM",      L"SDRAM",  L"SGRAM",        L"RDRAM",
    L"DDR",        L"DDR2",   L"DDR2 FB-DIMM", L"",
    L"DDR3",       L"FBD2",   L"DDR4",         L"LPDDR",
    L"LPDDR2",     L"LPDDR3", L"LPDDR4",       L"Logical non-volatile device",
    L"HBM",        L"HBM2",   L"DDR5",         L"LPDDR5",
};
static_assert(std::size(g_memoryTypeNames) == 36);

}  // namespace

const CStringW g_configsKeyPath = L"SOFTWARE\\Ostrel\\TideWatch\\Configs";

namespace {

// The lunar calendar's names.
const CStringW g_heavenlyStems[] = {L"甲", L"乙", L"丙", L"丁", L"戊", L"己", L"庚", L"辛", L"壬", L"癸"};
const CStringW g_earthlyBranches[] = {L"子", L"丑", L"寅", L"卯", L"辰", L"巳",
                                      L"午", L"未", L"申", L"酉", L"戌", L"亥"};
const CStringW g_lunarMonths[] = {L"闰",   L"正月", L"二月", L"三月", L"四月",   L"五月", L"六月",
                                  L"七月", L"八月", L"九月", L"十月", L"十一月", L"腊月"};
const CStringW g_lunarDays[] = {L"初一", L"初二", L"初三", L"初四", L"初五", L"初六", L"初七", L"初八",
                                L"初九", L"初十", L"十一", L"十二", L"十三", L"十四", L"十五", L"十六",
                                L"十七", L"十八", L"十九", L"二十", L"廿一", L"廿二", L"廿三", L"廿四",
                                L"廿五", L"廿六", L"廿七", L"廿八", L"廿九", L"三十"};
const CStringW g_weekdays[] = {L"一", L"二", L"三", L"四", L"五", L"六", L"日"};  // From Monday.

const CComPtr<IUnknown> g_unusedInterface;
const CComPtr<IUnknown> g_secondUnusedInterface;
const CStringW g_unusedText;

CCriticalSection g_configurationLock;

}  // namespace

const std::wstring& GetMemoryTypeName(int code) {
  return code >= 0 && code < static_cast<int>(std::size(g_memoryTypeNames)) ? g_memoryTypeNames[code]
                                                                            : g_memoryTypeNames[0];
}

CCriticalSection& GetConfigurationLock() { return g_configurationLock; }
