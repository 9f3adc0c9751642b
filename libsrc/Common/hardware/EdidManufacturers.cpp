#include <array>
#include <string_view>

#include "Common/hardware/Edid.h"

namespace {

// Bytes 8 and 9 of the EDID: a big-endian word of three 5-bit letters, 1 for 'A'.
constexpr size_t kMakerCodeOffset = 8;
constexpr char kLetterBase = 64;

struct TManufacturer {
  std::string_view code;
  std::string_view company;
};

// The makers whose monitors the suite's users have; the receivers show these names as they are.
constexpr TManufacturer kManufacturers[] = {
    {"AAA", "Avolites Ltd"},
    {"ACI", "Ancor Communications Inc"},
    {"ACR", "Acer Technologies"},
    {"ADA", "Addi-Data GmbH"},
    {"APP", "Apple Computer Inc"},
    {"ASK", "Ask A/S"},
    {"AVT", "Avtek (Electronics) Pty Ltd"},
    {"BNO", "Bang & Olufsen"},
    {"CMN", "Chimei Innolux Corporation"},
    {"CMO", "Chi Mei Optoelectronics corp."},
    {"CRO", "Extraordinary Technologies PTY Limited"},
    {"DEL", "Dell Inc."},
    {"DGC", "Data General Corporation"},
    {"DON", "DENON, Ltd."},
    {"ENC", "Eizo Nanao Corporation"},
    {"EPH", "Epiphan Systems Inc. "},
    {"EXP", "Data Export Corporation"},
    {"FNI", "Funai Electric Co., Ltd."},
    {"FUS", "Fujitsu Siemens Computers GmbH"},
    {"GSM", "Goldstar Company Ltd"},
    {"HIQ", "Kaohsiung Opto Electronics Americas, Inc."},
    {"HSD", "HannStar Display Corp"},
    {"HTC", "Hitachi Ltd"},
    {"HWP", "Hewlett Packard"},
    {"INT", "Interphase Corporation"},
    {"ITE", "Integrated Tech Express Inc"},
    {"IVM", "Iiyama North America"},
    {"OSQ", "Ostrel Group Limited"},
    {"MAX", "Rogen Tech Distribution Inc"},
    {"MEG", "Abeam Tech Ltd"},
    {"MEI", "Panasonic Industry Company"},
    {"MTC", "Mars-Tech Corporation"},
    {"MTX", "Matrox"},
    {"NEC", "NEC Corporation"},
    {"NEX", "Nexgen Mediatech Inc."},
    {"ONK", "ONKYO Corporation"},
    {"ORN", "ORION ELECTRIC CO., LTD."},
    {"OTM", "Optoma Corporation"},
    {"OVR", "Oculus VR, Inc."},
    {"PHL", "Philips Consumer Electronics Company"},
    {"PIO", "Pioneer Electronic Corporation"},
    {"PNR", "Planar Systems, Inc."},
    {"QDS", "Quanta Display Inc."},
    {"RAT", "Rent-A-Tech"},
    {"REN", "Renesas Technology Corp."},
    {"SEC", "Seiko Epson Corporation"},
    {"SHP", "Sharp Corporation"},
    {"SII", "Silicon Image, Inc."},
    {"SNY", "Sony"},
    {"STD", "STD Computer Inc."},
    {"SVS", "SVSI"},
    {"SYN", "Synaptics Inc."},
    {"TCL", "Technical Concepts Ltd"},
    {"TOP", "Orion Communications Co., Ltd."},
    {"TSB", "Toshiba America Info Systems Inc."},
    {"TST", "Transtream Inc."},
    {"VES", "Vestel Elektronik Sanayi ve Ticaret A. S."},
    {"UNK", "Unknown"},
    {"VSC", "ViewSonic Corporation"},
    {"YMH", "Yamaha Corporation"},
    {"SAM", "Samsung Electric Company"},
};

constexpr char kUnknownManufacturer[] = "Unknown Manufacturer";

uint8_t ByteAt(std::span<const uint8_t> edid, size_t offset) { return offset < edid.size() ? edid[offset] : 0; }

}  // namespace

std::string GetPnpManufacturerName(std::span<const uint8_t> edid) {
  const unsigned word = ByteAt(edid, kMakerCodeOffset) << 8 | ByteAt(edid, kMakerCodeOffset + 1);
  const std::array<char, 3> code = {static_cast<char>(kLetterBase + ((word >> 10) & 31)),
                                    static_cast<char>(kLetterBase + ((word >> 5) & 31)),
                                    static_cast<char>(kLetterBase + (word & 31))};
  for (const TManufacturer& row : kManufacturers) {
    if (row.code == std::string_view(code.data(), code.size())) return std::string(row.company);
  }
  return kUnknownManufacturer;
}
