#pragma once

#include <memory>

#include "Platform/Handle.h"
#include "PluginApi/IPlugin.h"

class CDeviceSurveyor;

// One accepted request.
struct TRequestTask {
  int reserved = 0;
  CDeviceSurveyor* plugin = nullptr;
  int context = 0;
  ResponseCallback callback = nullptr;
  std::unique_ptr<CRequest> request;
  CStringW typeName;
  bool calledBack = false;  // A command that has called back answers null or the response handed on last.
  CModuleHandle module;     // Keeps the DLL loaded while a worker thread runs the task.
};

CStringW GetResponseTypeName(const CStringW& command);

// Runs the command and deletes the request. Null when the command is unknown, cancelled or failed.
CResponse* ExecuteRequest(TRequestTask* task) noexcept;

// Runs the task on a thread that nobody joins. When none can be started, the task is dropped.
void StartRequestThread(std::unique_ptr<TRequestTask> task);
