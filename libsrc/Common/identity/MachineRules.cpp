#include "Common/identity/MachineRules.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::string_view kMakerVendor = "OSTREL";
constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

// Matched in the upper-cased Name; the first is the maker's placeholder in any case.
constexpr std::string_view kNamePlaceholders[] = {"OSTREL PRODUCT", "INVALID"};
constexpr std::string_view kNameLineWords[] = {"VOTA",     "PELLIGAN", "SOLA",   "LUMO",   "KREST",
                                               "BRISKEND", "BK",       "FENRUN", "MARVENT"};
constexpr std::string_view kVersionLineWords[] = {"VOTA",  "PELLIGAN", "SOLA", "LUMO",   "OSTREL",
                                                  "KREST", "BRISKEND", "BK",   "FENRUN", "MARVENT"};

constexpr std::string_view kBusinessLinePrefixes[] = {"KrestPad", "KrestStation"};
// "KrestCentre" and a separator, then one of these letters.
constexpr std::string_view kCentrePrefix = "KrestCentre";
constexpr size_t kCentreLetterIndex = 12;
constexpr std::string_view kCentreLetters = "AENSTW";

constexpr size_t kSerialLengths[] = {8, 10};

// Letters only, so that the second byte of a double-byte character stays as it is.
std::string UpperTrimmed(std::string_view text) {
  std::string upper(TrimmedText(text));
  std::ranges::transform(upper, upper.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; });
  return upper;
}

template <size_t Count>
bool ContainsAny(std::string_view text, const std::string_view (&words)[Count]) {
  return std::ranges::any_of(words, [&](std::string_view word) { return text.find(word) != text.npos; });
}

}  // namespace

std::string_view TrimmedText(std::string_view text) {
  const size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == text.npos) return {};
  return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

bool IsValidSerialLength(const char* text) {
  return std::ranges::find(kSerialLengths, std::strlen(text)) != std::end(kSerialLengths);
}

bool IsMakerVendor(std::string_view vendor) { return TrimmedText(vendor) == kMakerVendor; }

bool IsBusinessLineVersion(std::string_view version) {
  const auto text = TrimmedText(version);
  if (std::ranges::any_of(kBusinessLinePrefixes, [&](std::string_view prefix) { return text.starts_with(prefix); })) {
    return true;
  }
  return text.starts_with(kCentrePrefix) && text.size() > kCentreLetterIndex &&
         kCentreLetters.find(text[kCentreLetterIndex]) != kCentreLetters.npos;
}

std::string ChooseModel(std::string_view name, std::string_view version, bool isMaker) {
  const auto upperName = UpperTrimmed(name);
  if (!ContainsAny(upperName, kNamePlaceholders) && ContainsAny(upperName, kNameLineWords)) {
    return std::string(TrimmedText(name));
  }
  if (ContainsAny(UpperTrimmed(version), kVersionLineWords) || isMaker) return std::string(version);
  return std::string(name);
}
