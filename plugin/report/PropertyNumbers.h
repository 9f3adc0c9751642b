#pragma once

#include "Platform/CStringW.h"

// The numbers that property texts begin with: leading blanks and a sign are allowed, and a text that
// does not begin with a number reads as 0.
int LeadingInteger(const CStringW& text);
double LeadingNumber(const CStringW& text);  // Decimal digits, a fraction and an exponent.
