#pragma once

#include "Common/system/CriticalSection.h"
#include "Platform/CStringW.h"

// A text that is looked up until it is known, and then never again. Empty means not yet known.
class CCachedText {
 public:
  template <typename LookUp>
  CStringW Get(LookUp&& lookUp) {
    const CScopedLock lock(m_lock);
    if (m_text.IsEmpty()) m_text = lookUp();
    return m_text;
  }

 private:
  CCriticalSection m_lock;
  CStringW m_text;
};
