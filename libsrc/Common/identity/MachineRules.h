#pragma once

// What the maker's own machines look like in their identity texts. Texts are narrow, in the system ANSI
// code page; word tests are case-sensitive substring searches on the texts as the rules prepare them.

#include <string>
#include <string_view>

// Without the white space at either end.
std::string_view TrimmedText(std::string_view text);

// True for a serial number of 8 or 10 characters. Callers pass trimmed texts.
bool IsValidSerialLength(const char* text);

// The product's vendor, trimmed, is the maker's name exactly.
bool IsMakerVendor(std::string_view vendor);

// A version text of the business line; the maker's vendor is checked apart.
bool IsBusinessLineVersion(std::string_view version);

// The model from the product's Name and Version when the firmware's code names none: the trimmed Name
// when it carries a product-line word and no placeholder, else the Version as stored when it carries a
// line word or the machine is the maker's, else the Name as stored.
std::string ChooseModel(std::string_view name, std::string_view version, bool isMaker);
