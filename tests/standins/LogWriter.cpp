// Another module of the suite that logs errors: LogWriter TEXT COUNT.

#include <cstdlib>

#include "Common/system/Logger.h"

int wmain(int, wchar_t** arguments) {
  for (int line = 0; line < _wtoi(arguments[2]); ++line) LOG_ERROR(L"%s %d", arguments[1], line);
  return 0;
}
