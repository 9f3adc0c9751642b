// Writes a few well-formed inputs for each fuzzer, from the fixtures of the decoders' tests, so that
// the fuzzers start from the shapes that real devices answer with.
//
// usage: fuzz-seeds FOLDER     makes FOLDER/edid, FOLDER/smbios, FOLDER/identify and FOLDER/smart

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "HardwareInfo/MemoryDevices.h"
#include "tests/Common/hardware/EdidFixture.h"
#include "tests/Common/identity/SmbiosFixture.h"
#include "tests/HardwareInfo/AtaFixtures.h"

namespace {

namespace fs = std::filesystem;

// Writes numbered seeds into one subfolder. Add returns the object, so calls chain on a temporary.
// Use one instance per folder: a second one would count from 1 again and replace the first one's
// files.
class CSeedFolder {
 public:
  CSeedFolder(const fs::path& root, const char* name) : m_folder(root / name) { fs::create_directories(m_folder); }

  CSeedFolder& Add(std::span<const uint8_t> bytes) {
    std::ofstream file(m_folder / ("seed-" + std::to_string(++m_count)), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that did not open fails the write too, so one check covers both. main catches this
    // exception type and turns it into a message and exit code 1.
    if (!file) throw fs::filesystem_error("cannot write a seed", m_folder, std::make_error_code(std::errc::io_error));
    return *this;
  }

 private:
  fs::path m_folder;
  int m_count = 0;
};

void WriteEdidSeeds(const fs::path& root) {
  const auto monitor = CEdidFixture()
                           .Maker(0x10, 0xAC)
                           .SerialNumber(0x12345678)
                           .Timing(0, 1920, 1080, 527, 296)
                           .Display(1, 0xFF, "CN0X12345678\n")
                           .Display(2, 0xFC, "P2419H\n")
                           .Display(3, 0xFD, "\x38\x4C\x1E\x53\x11");
  const auto panel = CEdidFixture().Maker(0x0D, 0xAE).Timing(0, 2560, 1600, 344, 215).Timing(1, 1280, 800, 0, 0);
  // Two partial inputs follow the whole records. The first 80 bytes end inside the second
  // descriptor, which spans bytes 72 to 89; the 18 bytes from offset 54 are the first descriptor
  // alone, the form that a detailed timing is decoded from.
  CSeedFolder(root, "edid")
      .Add(monitor.Bytes())
      .Add(panel.Bytes())
      .Add(std::span(monitor.Bytes()).first(80))
      .Add(std::span(monitor.Bytes()).subspan(54, 18));
}

void WriteSmbiosSeeds(const fs::path& root) {
  // Physical memory array of 32 GiB in four slots; two devices, one soldered, one a module.
  const TBytes array = SmbiosStructure(16, {3, 3, 3, 0x00, 0x00, 0x00, 0x02, 0xFE, 0xFF, 4, 0});
  const auto device = [](uint8_t formFactor, const char* locator) {
    // The vector begins after the structure's 4-byte header, so every offset is lowered by 4. The
    // size is a little-endian word: 0x00, 0x20 is 0x2000, or 8192.
    TBytes formatted(0x1C - 4);
    formatted[0x0C - 4] = 0x00;  // 8192 MiB
    formatted[0x0D - 4] = 0x20;
    formatted[kMemoryDeviceFormFactor - 4] = formFactor;
    // SMBIOS counts a structure's strings from 1, so this selects the locator.
    formatted[kMemoryDeviceLocator - 4] = 1;
    return SmbiosStructure(17, formatted, {locator, "BANK 0"});
  };
  CSeedFolder(root, "smbios")
      .Add(SmbiosTableBytes({SmbiosStructure(0, {1, 2, 0, 0xF0}, {"Vendor", "1.0"}),
                             SystemInformation(27, {"Maker", "Model", "Rev", "SN-1", "SKU-9", "Family"}), array,
                             device(0x0B, "ChannelA-DIMM0"), device(0x0D, "ChannelB-DIMM0"), SmbiosEndOfTable()}))
      .Add(SmbiosTableBytes({SystemInformation(8, {"a", "b", "c", "d"})}, 200))
      .Add(SmbiosTableBytes({SmbiosStructure(17, {}, {}), SmbiosEndOfTable()}));
}

void WriteIdentifySeeds(const fs::path& root) {
  // Word 80 has one bit for each ATA version supported: 0x01F0 sets bits 4 to 8, so the highest is
  // 8, and 0x007E sets bits 1 to 6, so the highest is 6.
  CIdentifyData sata;
  sata.Serial("  5NJ0R13A").Firmware("3.CME").Model("ST9100821AS").Word(21, 16384).Word(63, 0x0407);
  sata.Word(76, 0x050E).Word(80, 0x01F0).Word(88, 0x207F).Word(217, 7200);
  CIdentifyData samsung;
  samsung.Firmware("VR100-25").Model("SAMSUNG SP1614C").Word(80, 0x007E).Word(88, 0x003F);
  CIdentifyData intel;
  intel.Firmware("400i").Model("INTEL SSDSC2CW120A3").Word(76, 0x0F0E).Word(80, 0x01F0).Word(217, 1);
  CSeedFolder(root, "identify").Add(sata.Bytes()).Add(samsung.Bytes()).Add(intel.Bytes());
}

void WriteSmartSeeds(const fs::path& root) {
  // 0xDA5A2 is 894370, over a century if taken as hours, so it suits a smaller unit. The raw value
  // of attribute 194 holds more than a temperature: only its low byte, 0x2D, is the 45 that the
  // second table gives alone.
  const auto table = CSmartTable().Entry(1, 0).Entry(9, 0xDA5A2).Entry(12, 1234).Entry(194, 0x2A0014002D);
  CSeedFolder(root, "smart").Add(table.Bytes()).Add(CSmartTable().Entry(194, 45).Entry(194, 0).Bytes());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: fuzz-seeds FOLDER\n", stderr);
    return 2;
  }
  // The first failure ends the run; folders written before it stay.
  try {
    WriteEdidSeeds(argv[1]);
    WriteSmbiosSeeds(argv[1]);
    WriteIdentifySeeds(argv[1]);
    WriteSmartSeeds(argv[1]);
  } catch (const fs::filesystem_error& error) {
    std::fprintf(stderr, "fuzz-seeds: %s\n", error.what());
    return 1;
  }
  return 0;
}
