#pragma once

#include "Platform/CStringW.h"

// A console gets the characters themselves, a file or a pipe their UTF-8.
void Print(const CStringW& text);
void PrintError(const CStringW& text);
