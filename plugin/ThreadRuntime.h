#pragma once

// The calling thread's values of the runtime's thread-specific keys go to their destructors, as at the
// thread's exit.
void ReleaseThreadValues();

// ReleaseThreadValues, then the keys themselves are freed. For the DLL's unload: what other threads that
// live on hold is out of reach and stays allocated.
void ReleaseThreadKeys();
