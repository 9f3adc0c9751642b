#pragma once

#include <string>

// The body that asks whether this machine may use the network-expansion feature: the caller's token, the
// host's cts token and the device record, encrypted. Empty without a host, or when the record cannot be
// encrypted.
std::string BuildWlanStatusBody(const char* accessToken);
