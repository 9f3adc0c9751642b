#include "Common/crypto/Base64.h"

#include <climits>
#include <cstring>

#include <openssl/bio.h>
#include <openssl/buffer.h>
#include <openssl/evp.h>

namespace {

// Frees a BIO and everything pushed below it.
struct TBioChainDeleter {
  void operator()(BIO* bio) const noexcept { BIO_free_all(bio); }
};
using CBioChain = std::unique_ptr<BIO, TBioChainDeleter>;

}  // namespace

CMallocText Base64Encode(const void* data, size_t length) {
  if (length > INT_MAX) return nullptr;
  CBioChain chain(BIO_new(BIO_f_base64()));
  CBioChain memory(BIO_new(BIO_s_mem()));
  if (!chain || !memory) return nullptr;
  BIO_push(chain.get(), memory.release());
  BIO_set_flags(chain.get(), BIO_FLAGS_BASE64_NO_NL);

  const int size = static_cast<int>(length);
  if (size > 0 && BIO_write(chain.get(), data, size) != size) return nullptr;
  if (BIO_flush(chain.get()) != 1) return nullptr;
  BUF_MEM* encoded = nullptr;
  BIO_get_mem_ptr(chain.get(), &encoded);
  if (!encoded) return nullptr;

  CMallocText text(static_cast<char*>(std::malloc(encoded->length + 1)));
  if (!text) return nullptr;
  if (encoded->length > 0) std::memcpy(text.get(), encoded->data, encoded->length);  // Empty: no buffer.
  text.get()[encoded->length] = '\0';
  return text;
}
