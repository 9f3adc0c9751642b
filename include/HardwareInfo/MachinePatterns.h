#pragma once

#include "Platform/CStringW.h"

// Whether the whole text matches one of the regular expressions (ECMAScript) of a list joined by the
// separator. An expression that does not compile matches nothing.
bool MatchesAnyPattern(const CStringW& patterns, const CStringW& text, const CStringW& separator, bool ignoreCase);
