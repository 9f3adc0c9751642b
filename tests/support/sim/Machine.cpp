#include "tests/support/sim/Machine.h"

#include <algorithm>
#include <cwctype>
#include <ostream>
#include <stdexcept>

#include "Common/text/Convert.h"
#include "tests/support/sim/ImportTable.h"

namespace {

// The members of a machine description. Anything else is a mistake in it.
constexpr std::string_view kMembers[] = {"adapters", "batteries", "disks",  "failures", "installedMemoryKb", "monitors",
                                         "power",    "services",  "smbios", "time",     "volumes",           "wmi"};

struct TServiceState {
  std::string_view name;
  DWORD state;
};

constexpr TServiceState kServiceStates[] = {
    {"stopped", SERVICE_STOPPED},
    {"running", SERVICE_RUNNING},
    {"paused", SERVICE_PAUSED},
};

sim::CMachine* g_machine = nullptr;

wchar_t Lower(wchar_t character) { return static_cast<wchar_t>(std::towlower(character)); }

int HexDigit(char character) {
  if (character >= '0' && character <= '9') return character - '0';
  if (character >= 'a' && character <= 'f') return character - 'a' + 10;
  if (character >= 'A' && character <= 'F') return character - 'A' + 10;
  return -1;
}

// Whether a failure's subject is part of the call's subject, or with "whole" the subject itself.
bool NamesSubject(const CJsonView& failure, std::wstring_view subject) {
  const CStringW part = failure["subject"].WideText().value_or(L"");
  if (failure["whole"].Bool().value_or(false)) return sim::EqualsNoCase(subject, part.View());
  for (size_t start = 0; start + part.GetLength() <= subject.size(); ++start) {
    if (sim::EqualsNoCase(subject.substr(start, part.GetLength()), part.View())) return true;
  }
  return part.IsEmpty();
}

}  // namespace

namespace sim {

void PrintTo(const TKeyOpening& opening, std::ostream* out) {
  *out << opening.call << ' ' << WideToUtf8(opening.path) << " with access 0x" << std::hex << opening.access
       << std::dec;
}

HANDLE CHandleTable::Add(EKind kind, std::shared_ptr<void> object) {
  const HANDLE handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!handle) throw std::runtime_error("no handle for the simulated machine");
  const CScopedLock lock(m_lock);
  m_entries[handle] = {kind, std::move(object)};
  return handle;
}

bool CHandleTable::Remove(HANDLE handle, EKind kind) {
  {
    const CScopedLock lock(m_lock);
    const auto entry = m_entries.find(handle);
    if (entry == m_entries.end() || entry->second.kind != kind) return false;
    m_entries.erase(entry);
  }
  SIM_REAL("kernel32.dll", CloseHandle)(handle);
  return true;
}

std::shared_ptr<void> CHandleTable::FindObject(HANDLE handle, EKind kind) {
  const CScopedLock lock(m_lock);
  const auto entry = m_entries.find(handle);
  return entry != m_entries.end() && entry->second.kind == kind ? entry->second.object : nullptr;
}

CMachine::CMachine(CJsonView description) : m_description(std::move(description)) {
  if (!m_description.IsObject()) throw std::runtime_error("a machine is a JSON object");
  for (const std::string& member : m_description.MemberNames()) {
    if (std::ranges::find(kMembers, member) == std::end(kMembers)) {
      throw std::runtime_error("a machine has no member \"" + member + "\"");
    }
  }
  const CJsonView services = m_description["services"];
  for (const std::string& name : services.MemberNames()) {
    const std::string state = services[name].Text().value_or("");
    const auto known = std::ranges::find(kServiceStates, state, &TServiceState::name);
    if (known == std::end(kServiceStates)) {
      throw std::runtime_error("service \"" + name + "\" is stopped, running or paused, not \"" + state + "\"");
    }
    m_serviceStates[Utf8ToWide(name).MakeUpper()] = known->state;
  }
}

std::vector<CJsonView> CMachine::Matching(std::string_view call, std::wstring_view subject, bool shortOnes) {
  std::vector<CJsonView> matching;
  const std::vector<CJsonView> failures = m_description["failures"].Elements();
  for (size_t index = 0; index < failures.size(); ++index) {
    const CJsonView& failure = failures[index];
    if (failure["call"].Text() != call || failure["short"].Text().has_value() != shortOnes) continue;
    if (NamesSubject(failure, subject) && !Spares(index, failure)) matching.push_back(failure);
  }
  return matching;
}

bool CMachine::Spares(size_t index, const CJsonView& failure) {
  const std::optional<int> after = failure["after"].Int();
  if (!after) return false;
  const CScopedLock lock(m_lock);
  return ++m_namedCalls[index] <= *after;
}

bool CMachine::Fails(std::string_view call, std::wstring_view subject) {
  if (m_recording) {
    const CScopedLock lock(m_lock);
    m_answered.push_back({std::string(call), CStringW(subject)});
  }
  return !Matching(call, subject, false).empty();
}

size_t CMachine::AnsweredBytes(std::string_view call, std::wstring_view subject, size_t full) {
  // How much less each kind of short answer gives.
  static const std::pair<std::string_view, size_t (*)(size_t)> kShortenings[] = {
      {"one byte", [](size_t bytes) { return bytes == 0 ? 0 : bytes - 1; }},
      {"half", [](size_t bytes) { return bytes / 2; }},
      {"all", [](size_t) -> size_t { return 0; }},
  };
  size_t answered = full;
  for (const CJsonView& failure : Matching(call, subject, true)) {
    const auto kind =
        std::ranges::find(kShortenings, *failure["short"].Text(), [](const auto& entry) { return entry.first; });
    if (kind == std::end(kShortenings)) {
      throw std::runtime_error("a short answer is \"one byte\", \"half\" or \"all\", not \"" +
                               std::string(*failure["short"].Text()) + "\"");
    }
    answered = std::min(answered, kind->second(full));
  }
  return answered;
}

std::vector<TAnsweredCall> CMachine::AnsweredCalls() {
  const CScopedLock lock(m_lock);
  return m_answered;
}

void CMachine::NoteKeyOpening(std::string_view call, std::wstring_view path, REGSAM access) {
  if (!m_recording) return;
  const CScopedLock lock(m_lock);
  m_keyOpenings.push_back({std::string(call), CStringW(path), access});
}

std::vector<TKeyOpening> CMachine::KeyOpenings() {
  const CScopedLock lock(m_lock);
  return m_keyOpenings;
}

DWORD CMachine::GetServiceState(const CStringW& name) {
  const CScopedLock lock(m_lock);
  const auto state = m_serviceStates.find(CStringW(name).MakeUpper());
  return state == m_serviceStates.end() ? 0 : state->second;
}

void CMachine::SetServiceState(const CStringW& name, DWORD state) {
  const CScopedLock lock(m_lock);
  m_serviceStates[CStringW(name).MakeUpper()] = state;
}

CMachine& Machine() { return *g_machine; }
void SetMachine(CMachine* machine) { g_machine = machine; }

size_t ShortenAnswer(std::string_view call, std::wstring_view subject, BYTE* buffer, size_t capacity, size_t full) {
  const size_t answered = Machine().AnsweredBytes(call, subject, full);
  if (buffer && answered < full) std::fill(buffer + std::min(answered, capacity), buffer + capacity, kPastTheAnswer);
  return answered;
}

std::string DecodeHex(std::string_view hex, std::string_view member) {
  std::string bytes;
  int high = -1;
  for (const char character : hex) {
    if (character == ' ' || character == '\n') continue;
    const int digit = HexDigit(character);
    if (digit < 0) throw std::runtime_error(std::string(member) + " holds a character that is not hexadecimal");
    if (high < 0) {
      high = digit;
    } else {
      bytes += static_cast<char>(high << 4 | digit);
      high = -1;
    }
  }
  if (high >= 0) throw std::runtime_error(std::string(member) + " has an odd number of hexadecimal digits");
  return bytes;
}

bool EqualsNoCase(std::wstring_view left, std::wstring_view right) {
  return std::ranges::equal(left, right, {}, Lower, Lower);
}

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace sim
