#pragma once

#include <memory>
#include <string>

namespace tdwutil {

// A zeroed block of bytes.
class CAutoBuffer {
 public:
  virtual ~CAutoBuffer() = default;

  // Leaves size zero bytes, whatever was held. False, and empty, for a size of 0 or without memory.
  bool Resize(int size);

  int Size() const noexcept { return m_size; }
  char* Data() const noexcept { return m_bytes.get(); }
  std::string ToString() const { return {Data(), Data() + m_size}; }

 private:
  int m_size = 0;
  std::unique_ptr<char[]> m_bytes;
};

}  // namespace tdwutil
