// The operations whose services are not built yet. Each answers as its service does when it cannot be
// reached, and logs nothing.

#include "biz/DriverManager.h"

