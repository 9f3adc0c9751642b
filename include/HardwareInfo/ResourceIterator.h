#pragma once

#include <map>
#include <memory>
#include <vector>

#include "Common/text/LString.h"
#include "Platform/CStringW.h"

// The slot of each reader in a session. The slots without a reader stay empty.
enum EResourceCategory : int {
  Processor_Resource = 0,
  BIOS_Resource = 1,
  BaseBoard_Resource = 3,
  VideoController_Resource = 4,
  SoundDevice_Resource = 6,
  DiskDrive_Resource = 8,
  Battery_Resource = 9,
  NetworkAdapter_Resource = 10,
};
inline constexpr int kResourceCategoryCount = 17;

// One device: property name to value text, in ordinal order of the names.
using TResourceProperties = std::map<bvrk::basiclibrary::LWString, bvrk::basiclibrary::LWString>;

// A name that is already present keeps its first value.
inline void StoreProperty(TResourceProperties& properties, const wchar_t* name, const CStringW& value) {
  properties.emplace(name, bvrk::basiclibrary::LWString(value.GetString(), value.GetLength()));
}

// The devices that one reader found, walked with MoveNext.
class CResourceIterator {
 public:
  explicit CResourceIterator(int category) noexcept : m_category(category) {}
  CResourceIterator(const CResourceIterator&) = delete;
  CResourceIterator& operator=(const CResourceIterator&) = delete;

  // True while the cursor designates a device. The first call moves to the first.
  bool MoveNext();

  // The named value of the current device; the empty text when there is none.
  CStringW GetValue(const wchar_t* name) const;

  void Clear() noexcept;
  void Append(std::unique_ptr<TResourceProperties> properties) { m_objects.push_back(std::move(properties)); }

  int Category() const noexcept { return m_category; }
  size_t Size() const noexcept { return m_objects.size(); }

 private:
  std::vector<std::unique_ptr<TResourceProperties>> m_objects;
  int m_category;
  int m_cursor = -1;  // -1 before the first device
};
