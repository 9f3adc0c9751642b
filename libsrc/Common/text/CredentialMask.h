#pragma once

#include "Platform/CStringW.h"

// The text with the value of every credential written as "******": query and form pairs (key=value)
// and JSON members ("key":"value") named access_token, cts_token, token, rvtick, st, securityCode (the
// advertising service's access code) or one of the password fields. For what goes to a log.
CStringW MaskCredentials(const CStringW& text);
