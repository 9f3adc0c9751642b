#pragma once

#include <windows.h>

#include <atomic>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Common/system/CriticalSection.h"
#include "Common/text/Json.h"
#include "Platform/CStringW.h"

namespace sim {

// What a handle that the machine gave out stands for.
enum class EKind { kDevice, kRegistryKey, kService, kDeviceSet };

// The machine's own handles. Each is a real event handle, so that it never equals a handle that Windows
// gives out, and a call that the machine does not answer merely fails on it.
class CHandleTable {
 public:
  HANDLE Add(EKind kind, std::shared_ptr<void> object);
  bool Remove(HANDLE handle, EKind kind);

  template <typename T>
  std::shared_ptr<T> Find(HANDLE handle, EKind kind) {
    return std::static_pointer_cast<T>(FindObject(handle, kind));
  }

 private:
  struct TEntry {
    EKind kind;
    std::shared_ptr<void> object;
  };

  std::shared_ptr<void> FindObject(HANDLE handle, EKind kind);

  CCriticalSection m_lock;
  std::map<HANDLE, TEntry> m_entries;
};

// A call that the machine answered, with the subject that a failure is matched against.
struct TAnsweredCall {
  std::string call;
  CStringW subject;

  friend bool operator==(const TAnsweredCall&, const TAnsweredCall&) = default;
};

// A registry key that a patched module opened or created, with the access that it asked for.
struct TKeyOpening {
  std::string call;  // RegOpenKeyExW, RegCreateKeyExW, ...
  CStringW path;     // Below the key that the call was given.
  REGSAM access;

  friend bool operator==(const TKeyOpening&, const TKeyOpening&) = default;
};
void PrintTo(const TKeyOpening& opening, std::ostream* out);

// The machine that the patched modules see: its description, and what has changed since it started.
class CMachine {
 public:
  // Throws std::runtime_error for a description with an unknown member.
  explicit CMachine(CJsonView description);

  CJsonView operator[](std::string_view member) const { return m_description[member]; }

  // Whether the description's "failures" name this call, and, when the failure gives a subject, whether it
  // is part of this call's subject, or with "whole": true the subject itself (ignoring case); with
  // "after": N, the first N such calls are answered. The call fails with the error a driver would give.
  // While the machine records, the call is noted as answered.
  bool Fails(std::string_view call, std::wstring_view subject = {});
  // How many of the `full` bytes of an answer the call gives: fewer when a failure that names it, as Fails
  // matches it, has "short": "one byte", "half" or "all", and the call then succeeds with that much less.
  // A short failure is no failure for Fails. The caller's buffer past the answer holds kPastTheAnswer.
  size_t AnsweredBytes(std::string_view call, std::wstring_view subject, size_t full);

  // The calls answered since the recording began, in their order.
  void StartRecording() { m_recording = true; }
  std::vector<TAnsweredCall> AnsweredCalls();
  // While the machine records, notes the opening of a key, the machine's or Windows'.
  void NoteKeyOpening(std::string_view call, std::wstring_view path, REGSAM access);
  std::vector<TKeyOpening> KeyOpenings();

  CHandleTable& Handles() { return m_handles; }

  // A service's current state (SERVICE_STOPPED, SERVICE_RUNNING, ...), 0 for one that the machine lacks.
  DWORD GetServiceState(const CStringW& name);
  void SetServiceState(const CStringW& name, DWORD state);

 private:
  // The failures that name this call and subject, short ones among them or not.
  std::vector<CJsonView> Matching(std::string_view call, std::wstring_view subject, bool shortOnes);
  // Whether the failure at this index of "failures" lets this call through: one with "after": N lets the
  // first N calls that it names through.
  bool Spares(size_t index, const CJsonView& failure);

  CJsonView m_description;
  CHandleTable m_handles;
  CCriticalSection m_lock;
  std::map<CStringW, DWORD> m_serviceStates;  // Upper-case names.
  std::atomic<bool> m_recording = false;
  std::vector<TAnsweredCall> m_answered;
  std::vector<TKeyOpening> m_keyOpenings;
  std::map<size_t, int> m_namedCalls;  // By the index of a failure with "after": the calls that it named.
};

// The machine now attached. Only the calls that it answers reach it, and only while it is attached.
CMachine& Machine();
void SetMachine(CMachine* machine);

// What a short answer leaves in the rest of the caller's buffer: a byte that no answer of the machine ends
// with, so that a reader that goes past the answer reads garbage rather than what the full answer held.
inline constexpr unsigned char kPastTheAnswer = 0xA5;

// Gives the first of the answer's bytes as the machine's failures allow, fills the rest of the buffer with
// kPastTheAnswer and answers the count given.
size_t ShortenAnswer(std::string_view call, std::wstring_view subject, BYTE* buffer, size_t capacity, size_t full);

// Hexadecimal text, with or without blanks between the bytes. Throws std::runtime_error for other text.
std::string DecodeHex(std::string_view hex, std::string_view member);

// The returned error of a call that fails, in the way of most Windows functions.
template <typename Result>
Result FailWith(DWORD error, Result result) {
  SetLastError(error);
  return result;
}

bool EqualsNoCase(std::wstring_view left, std::wstring_view right);
bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix);

}  // namespace sim
