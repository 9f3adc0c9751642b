#pragma once

// The handles that this process holds, from the system's list of all handles. Wine's
// GetProcessHandleCount answers 0 whatever the process holds, so a test that looks for a leaked
// handle counts them here. -1 when the system does not give its list.
long CountOwnHandles();
