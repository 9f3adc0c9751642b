#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "HardwareInfo/ResourceIterator.h"
#include "PluginApi/HardwareItems.h"

// A reader's cursor as a test writes it: one list of (property, value) per device.
using TDevice = std::vector<std::pair<const wchar_t*, const wchar_t*>>;

inline std::unique_ptr<CResourceIterator> MakeCursor(const std::vector<TDevice>& devices) {
  auto cursor = std::make_unique<CResourceIterator>(0);
  for (const TDevice& device : devices) {
    auto properties = std::make_unique<TResourceProperties>();
    for (const auto& [name, value] : device) StoreProperty(*properties, name, value);
    cursor->Append(std::move(properties));
  }
  return cursor;
}

// Pairs as values that can be compared, whole records at once.
using TPair = std::pair<CStringW, CStringW>;
using TPairs = std::vector<TPair>;

inline TPair PairOf(const TItemPair& pair) { return {pair.label, pair.value}; }

template <typename Record>
TPairs PairsOf(const Record& record) {
  TPairs pairs;
  for (const TItemPair& pair : record.pairs) pairs.push_back(PairOf(pair));
  return pairs;
}
