#pragma once

#include <set>
#include <string>

// The names of the registry keys and files under the places a plug-in could write by mistake: the software
// keys of both hives (near the top), the drive's top folder, the user's profile, the application-data
// folders and the test's own folder. The suite's own keys and data folders are left out, since writing there is their
// purpose.
std::set<std::string> TakeWriteSnapshot();

// What the later snapshot holds that the earlier one does not.
std::set<std::string> NewEntries(const std::set<std::string>& before, const std::set<std::string>& after);
