/*
 * Decodes arbitrary bytes as ATA identify data and checks the bounds of the decoded texts, version
 * and transfer mode. The same identity then chooses the power-on unit, so that step also sees
 * whatever the bytes decode to.
 */
#include <cstddef>
#include <cstdint>
#include <span>

#include "HardwareInfo/AtaIdentify.h"
#include "HardwareInfo/PowerOnHours.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TAtaIdentity identity = DecodeAtaIdentify(std::span(data, size));
  // ATA packs two characters into a word: 10, 4 and 20 words give 20, 8 and 40.
  FuzzCheck(identity.serialNumber.size() <= 20 && identity.firmware.size() <= 8 && identity.model.size() <= 40,
            "the texts fit their words");
  FuzzCheck(identity.majorVersion >= 0 && identity.majorVersion <= 14, "the version is one of ATA's");
  FuzzCheck(identity.transferMode.text != nullptr, "every transfer mode has a text");

  // As the disk reader does next: the unit of the power-on time follows from the identity.
  const EPowerOnUnit unit =
      GetPowerOnHoursUnit(identity.model, identity.firmware, identity.majorVersion, identity.transferMode.code);
  FuzzCheck(unit >= kPowerOnHours && unit <= kPowerOnHoursAboveBase, "a drive always has a unit");
  return 0;
}
