#pragma once

#include "Platform/CStringW.h"

// True for the bytes that UrlEncode leaves as they are.
bool IsUrlUnreserved(unsigned char byte);

// Every UTF-8 byte but the unreserved ones as "%XX"; white space as "%20".
CStringW UrlEncode(const CStringW& text);
