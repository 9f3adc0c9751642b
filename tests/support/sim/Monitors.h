#pragma once

#include <string>
#include <vector>

#include "Common/text/Json.h"

namespace sim {

// Monitor n, from 1, is alone on the adapter \\.\DISPLAYn, as monitor 0 of that adapter.
struct TMonitor {
  CJsonView description;
  std::wstring adapter;  // \\.\DISPLAYn
  std::wstring model;    // ABC1234, from the id MONITOR\ABC1234\{guid}\0001
  std::wstring driver;   // {guid}\0001
};

std::vector<TMonitor> Monitors();

}  // namespace sim
