#pragma once

#include <cstdint>

#include "Common/system/CriticalSection.h"
#include "Platform/Handle.h"

// The sink of the WMI readers' trace. It has no write operation: nothing ever goes through it.
class CSysLog {
 public:
  virtual ~CSysLog() = default;

 protected:
  int m_enabled = 1;
  int m_reserved = 0;
  char m_buffer[512] = {};
  CHandle m_file;
  uint64_t m_sizeCap = 5 * 1024 * 1024;
  CCriticalSection m_lock;
  int m_moreReserved[2] = {};
};
