#pragma once

#include "Platform/CStringW.h"

// "en_basedata": the device record of eleven values, one JSON object in a fixed order of keys, encrypted as
// identity fields travel. The account id and user name are in the thread's ANSI code page. Each value is
// escaped for JSON, so an ordinary value keeps its bytes. Empty when the encrypted text does not fit 1024
// bytes, which a plain text of 766 bytes or more does not, or without the deployment's key.
CStringW BuildEncryptedBaseData(const char* accountId, const char* userName);
