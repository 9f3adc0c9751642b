#pragma once

#include <cstddef>
#include <string>

// RC4 of the data under the whole key, as long as the data. Empty for an empty key, which RC4 cannot use.
std::string Rc4Transform(const std::string& data, const std::string& key);

// How identity fields travel to the maker's services: RC4 under the deployment's key, then Base64, cut to
// twice the length of the cipher. 1 when the output, zeroed first, holds the result and its terminator;
// 0, with the output untouched, without a key, without memory or when the result does not fit.
int Rc4Base64Encrypt(const std::string& text, char* out, size_t size);
