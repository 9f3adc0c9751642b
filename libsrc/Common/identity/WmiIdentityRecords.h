#pragma once

#include <cstdint>

// Three WMI classes of root\cimv2, each kept in a fixed record of texts in the system ANSI code page.
// A text field holds its terminator; a text that does not fit leaves the field as it was. Numbers are
// their 32-bit values, booleans -1 or 0, reals their 32-bit bits, and a list its first element. A record
// whose bytes are all zero has not been read.
//
// The records live for the process. Each query opens its own connection, fills the fields that it finds
// values for, and answers 1 when the query ran (even if it found no instance) and 0 when COM or WMI failed.

struct TComputerSystemProduct {
  char caption[64];
  char description[128];
  char identifyingNumber[128];
  char name[56];
  char skuNumber[56];
  char uuid[128];
  char vendor[56];
  char version[56];
};

struct TBiosInfo {
  int32_t biosCharacteristics;
  char biosVersion[128];
  char buildNumber[128];
  char caption[128];
  char codeSet[128];
  char currentLanguage[128];
  char description[128];
  char identificationCode[128];
  int32_t installableLanguages;
  char languageEdition[128];
  char listOfLanguages[128];
  char manufacturer[128];
  char name[128];
  char otherTargetOs[128];
  int32_t primaryBios;
  char releaseDate[128];
  char serialNumber[128];
  char smbiosBiosVersion[128];
  int32_t smbiosMajorVersion;
  int32_t smbiosMinorVersion;
  int32_t smbiosPresent;
  char softwareElementId[128];
  int32_t softwareElementState;
  char status[128];
  int32_t targetOperatingSystem;
  char version[128];
};

struct TBaseBoardInfo {
  char caption[56];
  char configOptions[56];
  char creationClassName[56];
  uint32_t depth;
  char description[56];
  uint32_t height;
  int32_t hostingBoard;
  int32_t hotSwappable;
  char installDate[56];
  char manufacturer[56];
  char model[56];
  char name[56];
  char otherIdentifyingInfo[56];
  char partNumber[56];
  int32_t poweredOn;
  char product[56];
  int32_t removable;
  int32_t replaceable;
  char requirementsDescription[56];
  int32_t requiresDaughterBoard;
  char serialNumber[56];
  char sku[56];
  char slotLayout[56];
  int32_t specialRequirements;
  char status[56];
  char tag[56];
  char version[56];
  uint32_t weight;
  uint32_t width;
};

int QueryComputerSystemProduct();
int QueryBiosInfo();
int QueryBaseBoardInfo();

// A copy of the record, queried first while it is still all zero. `result` is then the query's answer,
// and 1 when the record had been read before. Threads that ask at once wait for one query.
TComputerSystemProduct ReadComputerSystemProduct(int& result);
TBiosInfo ReadBiosInfo(int& result);
TBaseBoardInfo ReadBaseBoardInfo(int& result);
