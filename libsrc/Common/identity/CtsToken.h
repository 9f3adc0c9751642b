#pragma once

#include "Platform/CStringW.h"

// The cts token that the web services ask for: "serial||mac||" and the time, encrypted as identity fields
// travel. A missing serial or adapter address is "-". The time is ten digits of seconds and three of
// milliseconds, the seconds counted from the calendar of UTC read as local time; the services expect that
// offset, so at UTC+8 they are 28800 less than the Unix time.

CStringW BuildCtsTokenText();
// Empty without the deployment's key.
CStringW MakeCtsToken();
// As MakeCtsToken, from the same reading of the clock as the time part that `time` receives.
CStringW GetCtsTokenAndTime(CStringW& time);
