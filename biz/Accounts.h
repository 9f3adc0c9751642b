#pragma once

#include <cstdint>

#include "Platform/CStringW.h"

// What the device-and-account service answers to a login or for an account. The operations only set the
// fields that an answer carries.
struct TLoginResult {
  CStringW loginToken;
  CStringW st;         // The service ticket.
  CStringW accountId;  // Decimal, of a signed 64-bit number.
  CStringW message;
  int32_t which_code = 2;
  CStringW account;   // In e-mail form.
  CStringW password;  // As the service returns it.
  int32_t reserved = 0;
};
