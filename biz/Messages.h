#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/CStringW.h"

// One entry of the user's message centre. GetMessageList makes it with new; the caller deletes it.
struct TMessageInfo {
  static constexpr int32_t kMessageCentre = 100;  // The "message_type" of the entries handed out.

  CStringW iconPath;  // The icon's local file; empty for catalog 1, whose entries show none.
  CStringW title;
  CStringW description;
  CStringW buttonText;
  CStringW target;  // Of the entry's action.
  CStringW note;    // Of the entry's action.
  CStringW timestamp;
  CStringW reserved[4];
  int32_t reservedNumber = 0;
  int32_t actionType = 0;
  int32_t catalog = 0;
  int32_t messageType = kMessageCentre;
};

// The metrics of a PC check-up, which CalcScore sends and answers with a score.
struct TScoreMetrics {
  int32_t memory = 0;
  bool lsc_cpu = false;
  bool lsc_disk = false;
  int32_t drive = 0;
  bool network = false;
  int32_t software = 0;
  bool safe_service = false;
  bool safe_driver = false;
  bool safe_file = false;
  bool safe_bind = false;
  bool safe_autoProtec = false;
  int32_t garbage = 0;
  int32_t boot = 0;
  int32_t score = 0;  // The service's answer.
  CStringW result;    // The service's answer.
};

// The metrics as one JSON object, encrypted into the buffer of the "en_data" field. False, with the buffer
// untouched, when there is no key or the text does not fit.
bool BuildCommonData(const TScoreMetrics& metrics, char* buffer, size_t size);
