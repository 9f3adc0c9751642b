#pragma once

#include <string>
#include <vector>

#include "Common/system/ModulePath.h"
#include "Platform/CStringW.h"

CStringW TemporaryPath(const CStringW& fileName);

// The records of a scrambled log file; none when there is no file. Throws when one is not whole.
std::vector<std::string> ReadLogRecords(const CStringW& path);

// What a module has logged into the temporary folder, without time and source: "[INF] start Disk_Item".
std::vector<std::string> ReadLog(const CStringW& modulePath = GetExePath());
