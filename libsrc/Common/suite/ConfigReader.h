#pragma once

#include <memory>
#include <string>

#include "Common/suite/ConfigModel.h"

// Finds the suite's configuration document and builds its model. The override file may restrict it to the
// host executable's resource; otherwise "c:\config.xml" comes first, then the encrypted "cfg.dll" in the
// suite's program-data folder, then the resource.
class CConfigReader {
 public:
  virtual ~CConfigReader() = default;

  // Null when no source holds a document.
  std::unique_ptr<CConfigModel> Read();

  bool LoadFromPlainFile();
  // Deletes a file that does not decrypt to a document. Without the deployment's key it keeps the file.
  bool LoadFromEncryptedFile();
  bool LoadFromResource();
  bool Parse(const std::string& text);

  // What the last successful parse built.
  std::unique_ptr<CConfigModel> TakeModel() { return std::move(m_model); }

 private:
  void ParseApis();
  void ParseConfig();

  std::unique_ptr<CConfigModel> m_model;
};
