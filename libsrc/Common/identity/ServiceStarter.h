#pragma once

// Starts a stopped service or continues a paused one, and gives it time to come up. 1 when the service
// could be opened, 0 otherwise; whether it runs afterwards is not reported.
int StartServiceIfStopped(const wchar_t* serviceName);
