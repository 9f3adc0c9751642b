#include "HardwareInfo/ResourceIterator.h"

#include "Common/system/Logger.h"

bool CResourceIterator::MoveNext() {
  LOG_INFO(L"Netcard index=%d size=%d", m_cursor, static_cast<int>(m_objects.size()));
  // Calls past the end keep counting, and so stay past it.
  if (m_cursor < INT_MAX) ++m_cursor;
  return static_cast<unsigned>(m_cursor) < m_objects.size();
}

CStringW CResourceIterator::GetValue(const wchar_t* name) const {
  if (m_cursor < 0 || static_cast<size_t>(m_cursor) >= m_objects.size() || !name) return {};
  const TResourceProperties& properties = *m_objects[m_cursor];
  const auto found = properties.find(bvrk::basiclibrary::LWString(name));
  return found == properties.end() ? CStringW() : CStringW(found->second.Data());
}

void CResourceIterator::Clear() noexcept {
  m_objects.clear();
  m_cursor = -1;
}
