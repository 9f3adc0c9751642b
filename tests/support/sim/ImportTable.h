#pragma once

#include <windows.h>

#include <span>
#include <vector>

namespace sim {

// A call that the simulated machine answers in place of Windows.
struct TAnswer {
  const char* dll;  // As a module's import table names it, ignoring case.
  const char* name;
  const void* answer;
};

// Points a module's imports of the answered calls at their answers, and back again at the end.
class CImportPatch {
 public:
  CImportPatch(HMODULE module, std::span<const TAnswer> answers);
  CImportPatch(const CImportPatch&) = delete;
  CImportPatch& operator=(const CImportPatch&) = delete;
  ~CImportPatch();

  size_t PatchedCount() const { return m_slots.size(); }

 private:
  struct TSlot {
    void** address;
    void* original;
  };

  std::vector<TSlot> m_slots;
};

// The export itself, never a module's import of it, which may lead back to the machine.
template <typename Function>
Function* RealExport(const char* dll, const char* name) {
  HMODULE module = GetModuleHandleA(dll);
  if (!module) module = LoadLibraryA(dll);  // Stays loaded: its exports are called until the process ends.
  return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// RealExport, looked up once per call site.
#define SIM_REAL(dll, function)                                                                      \
  ([] {                                                                                              \
    static decltype(&(function)) const real = ::sim::RealExport<decltype(function)>(dll, #function); \
    return real;                                                                                     \
  }())

// A row of a table of answers: the call of that DLL and its answer, Answer followed by the call's name,
// which must have the call's own type.
#define SIM_ANSWER(dll, function) \
  { dll, #function, reinterpret_cast<const void*>(static_cast<decltype(&(function))>(Answer##function)) }

}  // namespace sim
