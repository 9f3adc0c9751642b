#pragma once

#include "plugin/RequestTask.h"

// The commands that run the hardware report, on the thread that executes the task. Each answers what
// ExecuteRequest returns; a response handed to the task's callback is the receiver's.

CResponse* AnswerOptimizeCandidates(TRequestTask& task);
CResponse* AnswerHardwareInfo(TRequestTask& task);
CResponse* AnswerMemoryInfo(TRequestTask& task);
CResponse* AnswerRealTimeState(TRequestTask& task);
