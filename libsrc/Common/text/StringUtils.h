#pragma once

#include <cstdint>
#include <vector>

#include "Platform/CStringW.h"

// Days from 1 January 1900 to the first day of the month (1-12). Years before 1900 count only their
// months; a month past 12 counts the whole year. Saturates at INT_MAX, so day numbers still compare.
int DaysFrom1900(uint32_t year, uint32_t month);

// The non-empty pieces between whole, case-sensitive occurrences of the delimiter. False for an empty
// delimiter, and after 500,000 passes, one for each delimiter, with the pieces found so far.
bool SplitString(const CStringW& text, const CStringW& delimiter, std::vector<CStringW>& pieces);

// Percent-encodes the UTF-8 form. White space becomes "%20", as the services expect; the tilde is encoded.
CStringW UrlEncode(const CStringW& text);
// Percent-decodes the UTF-8 form, and a "+" is a space. A "%" without two characters after it stays.
CStringW UrlDecode(const CStringW& text);
bool IsUrlUnreserved(unsigned char byte);
