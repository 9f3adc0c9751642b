#pragma once

#include <string>
#include <vector>

#include "Platform/CStringW.h"

enum EHttpFieldKind : int { kHttpFieldPair = 1, kHttpFieldRaw = 2 };

// One part of a form body, in UTF-8.
struct THttpFormField {
  std::string name;
  std::string value;
  int kind = kHttpFieldPair;

  std::string GetName() const { return name; }
  std::string GetValue() const { return value; }
};

// One file of a multipart body, with its own copy of the bytes.
struct THttpFilePart {
  CStringW name;
  CStringW fileName;
  CStringW contentType;
  const char* data = nullptr;  // Into bytes.
  int size = 0;
  std::string bytes;
};

CStringW UIntToWide(unsigned value);

// name=value pairs joined by "&", raw texts as they stand.
std::string BuildFormBody(const std::vector<THttpFormField>& fields);

// multipart/form-data: the pairs, then the files, then the closing boundary.
std::string BuildMultipartBody(const std::vector<THttpFormField>& fields, const std::vector<THttpFilePart>& files,
                               const CStringW& boundary);
