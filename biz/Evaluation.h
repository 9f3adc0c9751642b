#pragma once

#include <cstdint>
#include <string>

#include "Platform/CStringW.h"
#include "asynchttp/http/HttpWebRequest.h"

// A PC check-up as the caller reports it. The services read these members only.
struct TEvaluationInfo {
  int32_t memory = 0;
  int32_t driver = 0;
  int32_t garbage = 0;
  int32_t score = 0;
  const wchar_t* result = nullptr;
  const char* version = nullptr;    // In the thread's ANSI code page, as are the other narrow texts.
  const char* come_from = nullptr;  // Where the check-up was started from.
  int32_t step = 1;                 // 2 for a check-up's second step; anything else is its first.
};

// What the evaluation services answer. An asynchronous result carries it as its value.
struct TfrequencyResult {
  static constexpr int32_t kDefaultFrequency = 180;

  int32_t frequency = kDefaultFrequency;  // "frequency", or the intercepted count of the security service.
  CStringW raw;                           // The whole answer; empty until one arrives.
};

// Each request is empty when none can be made: without a host, without its record for the service, or
// when an identity field cannot be encrypted.
CRefPtr<CHttpWebRequest> BuildEvaluationsV2Request(const TEvaluationInfo* info);
CRefPtr<CHttpWebRequest> BuildAuxiliaryV2Request(const TEvaluationInfo* info);
CRefPtr<CHttpWebRequest> BuildFrequencyV2Request();
CRefPtr<CHttpWebRequest> BuildSecurityNumV2Request();

// 0 when the answer is JSON, 1 when not. The raw text is kept either way; the number only when the answer
// gives one.
int32_t ParseFrequencyResult(const std::string& answer, TfrequencyResult* result);
int32_t ParseSecurityNumResult(const std::string& answer, TfrequencyResult* result);
