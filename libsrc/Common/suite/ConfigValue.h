#pragma once

#include "Platform/CStringW.h"

// A setting of the override file, c:\config.ini, section "config", when it is there and not empty; else the
// default. The keys of the suite's own service addresses have built-in defaults in place of the caller's.
CStringW GetConfigValue(const CStringW& key, const CStringW& callersDefault);
