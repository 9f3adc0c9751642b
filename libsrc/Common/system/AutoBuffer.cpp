#include "Common/system/AutoBuffer.h"

#include <algorithm>
#include <new>

namespace tdwutil {

bool CAutoBuffer::Resize(int size) {
  if (size != m_size) {
    m_bytes.reset(size > 0 ? new (std::nothrow) char[size] : nullptr);
    m_size = m_bytes ? size : 0;
  }
  std::fill_n(Data(), m_size, '\0');
  return m_size > 0;
}

}  // namespace tdwutil
