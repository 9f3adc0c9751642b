/*
 * Gives arbitrary bytes, even none, to the EDID decoder, the maker lookup and the detailed timing
 * decoder, and checks what each promises for any input.
 */
#include <cstddef>
#include <cstdint>
#include <span>

#include "Common/hardware/Edid.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> edid(data, size);
  std::vector<TEdidField> fields;
  FuzzCheck(ParserEDID(edid, fields), "the decoder always succeeds");
  FuzzCheck(!fields.empty() && fields.front().key == "Manufacture", "the maker comes first");
  FuzzCheck(!GetPnpManufacturerName(edid).empty(), "every code names a maker");

  // The same bytes taken as one descriptor of their own.
  std::vector<TEdidField> timing;
  // Length alone decides the result: from kEdidDescriptorSize bytes on, any content must be
  // accepted.
  FuzzCheck(AddPreferredDetailedTiming(timing, edid) == (size >= kEdidDescriptorSize), "short descriptors fail");
  return 0;
}
