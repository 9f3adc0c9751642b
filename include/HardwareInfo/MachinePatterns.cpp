#include "HardwareInfo/MachinePatterns.h"

#include <regex>
#include <vector>

#include "Common/text/Convert.h"
#include "Common/text/StringUtils.h"

namespace {

bool MatchesWhole(const std::string& pattern, const std::string& text, bool ignoreCase) {
  auto flags = std::regex::ECMAScript;
  if (ignoreCase) flags |= std::regex::icase;
  try {
    return std::regex_match(text, std::regex(pattern, flags));
  } catch (const std::regex_error&) {
    // Also an expression too complex to run on this text.
    return false;
  }
}

}  // namespace

bool MatchesAnyPattern(const CStringW& patterns, const CStringW& text, const CStringW& separator, bool ignoreCase) {
  std::vector<CStringW> pieces;
  SplitString(patterns, separator, pieces);
  const std::string subject = WideToUtf8(text);
  for (const CStringW& piece : pieces) {
    if (MatchesWhole(WideToUtf8(piece), subject, ignoreCase)) return true;
  }
  return false;
}
