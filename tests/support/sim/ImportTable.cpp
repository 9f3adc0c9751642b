#include "tests/support/sim/ImportTable.h"

#include <stdexcept>

namespace {

template <typename T>
T* At(HMODULE module, DWORD offset) {
  return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(module) + offset);
}

const sim::TAnswer* FindAnswer(std::span<const sim::TAnswer> answers, const char* dll, const char* name) {
  for (const sim::TAnswer& answer : answers) {
    if (lstrcmpiA(answer.dll, dll) == 0 && lstrcmpA(answer.name, name) == 0) return &answer;
  }
  return nullptr;
}

bool WriteSlot(void** slot, void* value) {
  DWORD protection = 0;
  if (!VirtualProtect(slot, sizeof(*slot), PAGE_READWRITE, &protection)) return false;
  *slot = value;
  VirtualProtect(slot, sizeof(*slot), protection, &protection);
  return true;
}

}  // namespace

namespace sim {

CImportPatch::CImportPatch(HMODULE module, std::span<const TAnswer> answers) {
  const auto* dos = At<IMAGE_DOS_HEADER>(module, 0);
  const auto* nt = At<IMAGE_NT_HEADERS>(module, dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.Size == 0) return;

  for (auto* library = At<IMAGE_IMPORT_DESCRIPTOR>(module, imports.VirtualAddress); library->Name; ++library) {
    // Without the name table, the slots hold addresses only and cannot be told apart by name.
    if (!library->OriginalFirstThunk) continue;
    const char* const dll = At<char>(module, library->Name);
    const auto* names = At<IMAGE_THUNK_DATA>(module, library->OriginalFirstThunk);
    auto* slots = At<IMAGE_THUNK_DATA>(module, library->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const char* const name =
          reinterpret_cast<const char*>(At<IMAGE_IMPORT_BY_NAME>(module, names->u1.AddressOfData)->Name);
      const TAnswer* const answer = FindAnswer(answers, dll, name);
      if (!answer) continue;
      void** const slot = reinterpret_cast<void**>(&slots->u1.Function);
      void* const original = *slot;
      if (!WriteSlot(slot, const_cast<void*>(answer->answer))) throw std::runtime_error("an import table is read-only");
      m_slots.push_back({slot, original});
    }
  }
}

CImportPatch::~CImportPatch() {
  for (const TSlot& slot : m_slots) WriteSlot(slot.address, slot.original);
}

}  // namespace sim
