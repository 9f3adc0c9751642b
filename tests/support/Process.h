#pragma once

#include <string>
#include <vector>

#include "Platform/CStringW.h"
#include "Platform/Handle.h"

struct TProcessResult {
  int exitCode = 0;
  std::string output;
  std::string errors;
};

// A Windows program that runs beside the test.
class CChildProcess {
 public:
  explicit CChildProcess(CStringW commandLine);

  TProcessResult Wait() const;

 private:
  CStringW m_outputStem;
  CHandle m_process;
};

// Runs a program of the build machine, such as unzip, and waits for it. Paths go through UnixPath.
TProcessResult RunUnixTool(const std::vector<std::string>& arguments);
std::string UnixPath(const CStringW& path);
