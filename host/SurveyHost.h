#pragma once

#include <vector>

#include "Platform/CStringW.h"

enum EExitCode : int { kExitAnswered, kExitNotAnswered, kExitBadArguments };

// Loads the plug-in, sends it the command that the arguments name, and prints its answers.
EExitCode RunSurveyHost(const CStringW& pluginPath, const std::vector<CStringW>& arguments);
