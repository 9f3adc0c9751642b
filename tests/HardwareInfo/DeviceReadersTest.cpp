#include <gmock/gmock.h>

#include "HardwareInfo/SystemResourceRetrieval.h"
#include "PluginApi/Messages.h"
#include "tests/support/SimulatedMachine.h"

namespace {

using TReader = CResourceIterator* (CSystemResourceRetrieval::*)();

// A session on a machine put under this program, which holds the readers.
class WmiDeviceReaders : public testing::Test {
 protected:
  CResourceIterator* Read(const std::string& json, TReader reader) {
    m_session.reset();
    m_machine.reset();  // One at a time.
    m_machine = std::make_unique<CAttachedMachine>(json);
    m_session = std::make_unique<CSystemResourceRetrieval>();
    m_session->Connect();
    return (m_session.get()->*reader)();
  }

  // The non-empty values of every device that the reader listed.
  std::vector<TTextMap> Devices(const std::string& json, TReader reader, std::initializer_list<const wchar_t*> names) {
    std::vector<TTextMap> devices;
    CResourceIterator* const cursor = Read(json, reader);
    if (!cursor) return devices;
    while (cursor->MoveNext()) {
      TTextMap& device = devices.emplace_back();
      for (const wchar_t* name : names) {
        if (const CStringW value = cursor->GetValue(name); !value.IsEmpty()) device[name] = value;
      }
    }
    return devices;
  }

  std::unique_ptr<CAttachedMachine> m_machine;
  std::unique_ptr<CSystemResourceRetrieval> m_session;
};

std::string Cimv2(const std::string& classes) { return R"({"wmi": {"root\\cimv2": {)" + classes + "}}}"; }

TEST_F(WmiDeviceReaders, VideoNamesTheVendorOfAGenericDriverAndSkipsSoftwareAdapters) {
  const auto adapters = Devices(Cimv2(R"("Win32_VideoController": [
      {"PNPDeviceID": "ROOT\\BasicRender\\0000", "Name": "Render"},
      {"PNPDeviceID": "PCI\\VEN_8086&DEV_9A49", "Name": "Microsoft 基本显示适配器", "AdapterCompatibility": "标准显示器类型",
       "AdapterRAM": -2147483648, "DriverVersion": "27.20.100.8935", "DriverDate": "20201105000000.000000-000",
       "CurrentHorizontalResolution": 1920},
      {"PNPDeviceID": "PCI\\VEN_1234&DEV_1111", "Name": "标准 VGA 图形适配器", "AdapterCompatibility": "标准显示器类型"},
      {"PNPDeviceID": "PCI\\VEN_10DE&DEV_1F99", "Name": "NVIDIA GeForce MX550  ", "AdapterCompatibility": "NVIDIA",
       "AdapterRAM": "4 GB", "CurrentHorizontalResolution": null}])"),
                                &CSystemResourceRetrieval::RetrieveVideoController,
                                {L"PNPDeviceID", L"Name", L"AdapterCompatibility", L"AdapterRAM", L"DriverVersion",
                                 L"DriverDate", L"CurrentHorizontalResolution"});
  EXPECT_THAT(adapters, testing::ElementsAre(TTextMap{{L"PNPDeviceID", L"PCI\\VEN_8086&DEV_9A49"},
                                                      {L"Name", L"Intel 显示适配器"},
                                                      {L"AdapterCompatibility", L"Intel"},
                                                      {L"AdapterRAM", L"-2147483648"},
                                                      {L"DriverVersion", L"27.20.100.8935"},
                                                      {L"DriverDate", L"20201105000000.000000-000"},
                                                      {L"CurrentHorizontalResolution", L"1920"}},
                                             // A generic driver on another vendor's device names nothing.
                                             TTextMap{{L"PNPDeviceID", L"PCI\\VEN_1234&DEV_1111"}},
                                             // A number given as text is no number.
                                             TTextMap{{L"PNPDeviceID", L"PCI\\VEN_10DE&DEV_1F99"},
                                                      {L"Name", L"NVIDIA GeForce MX550"},
                                                      {L"AdapterCompatibility", L"NVIDIA"}}));
}

TEST_F(WmiDeviceReaders, SoundReplacesTheGenericMakerAndSkipsSoftwareAndUsbDevices) {
  const auto devices =
      Devices(Cimv2(R"("Win32_SoundDevice": [
      {"PNPDeviceID": "HDAUDIO\\FUNC_01&VEN_10EC&DEV_0897", "Manufacturer": "Microsoft", "ProductName": "HD Audio"},
      {"PNPDeviceID": "USB\\VID_046D&PID_0A44", "Manufacturer": "Logitech", "ProductName": "Headset"},
      {"PNPDeviceID": "ROOT\\MEDIA\\0000", "Manufacturer": "Virtual", "ProductName": "Mixer"},
      {"PNPDeviceID": "HDAUDIO\\FUNC_01&VEN_1AF4&DEV_0001", "Manufacturer": "Microsoft", "ProductName": "HD Audio"},
      {"PNPDeviceID": "HDAUDIO\\FUNC_01&VEN_10DE&DEV_0094", "Manufacturer": "NVIDIA", "ProductName": "NVIDIA HD"}])"),
              &CSystemResourceRetrieval::RetrieveSoundDevice, {L"PNPDeviceID", L"Manufacturer", L"ProductName"});
  EXPECT_THAT(devices, testing::ElementsAre(TTextMap{{L"PNPDeviceID", L"HDAUDIO\\FUNC_01&VEN_10EC&DEV_0897"},
                                                     {L"Manufacturer", L"Realtek"},
                                                     {L"ProductName", L"瑞昱(Realtek) 音频设备"}},
                                            TTextMap{{L"PNPDeviceID", L"HDAUDIO\\FUNC_01&VEN_1AF4&DEV_0001"},
                                                     {L"Manufacturer", L"Microsoft"},
                                                     {L"ProductName", L"HD Audio"}},
                                            TTextMap{{L"PNPDeviceID", L"HDAUDIO\\FUNC_01&VEN_10DE&DEV_0094"},
                                                     {L"Manufacturer", L"NVIDIA"},
                                                     {L"ProductName", L"NVIDIA HD"}}));
}

TEST_F(WmiDeviceReaders, NetworkKeepsPhysicalAdaptersAndTheOneVirtualMakerThatIsACard) {
  const auto adapters = Devices(Cimv2(R"("Win32_NetworkAdapter": [
      {"MACAddress": null, "Manufacturer": "Intel", "PhysicalAdapter": true, "ProductName": "No address"},
      {"MACAddress": "00:11", "Manufacturer": "Qualcomm Communications Inc.", "PhysicalAdapter": false,
       "ProductName": "Wi-Fi", "NetEnabled": null},
      {"MACAddress": "00:22", "Manufacturer": "Bluetooth", "PhysicalAdapter": true, "ProductName": "PAN"},
      {"MACAddress": "00:33", "Manufacturer": "Microsoft Corporation", "PhysicalAdapter": true,
       "ProductName": "Surface Ethernet", "NetEnabled": true},
      {"MACAddress": "00:44", "Manufacturer": "Realtek", "PhysicalAdapter": false, "ProductName": "Virtual"},
      {"MACAddress": "00:55", "PhysicalAdapter": true, "ProductName": "No maker", "NetEnabled": false},
      {"MACAddress": "00:66", "ProductName": "Nothing known"}])"),
                                &CSystemResourceRetrieval::RetrieveNetworkInterface,
                                {L"MACAddress", L"Manufacturer", L"ProductName", L"NetEnabled"});
  EXPECT_THAT(adapters,
              testing::ElementsAre(
                  TTextMap{{L"MACAddress", L"00:11"},
                           {L"Manufacturer", L"Qualcomm Communications Inc."},
                           {L"ProductName", L"Wi-Fi"},
                           {L"NetEnabled", L"Disenable"}},
                  TTextMap{{L"MACAddress", L"00:33"},
                           {L"Manufacturer", L"Microsoft Corporation"},
                           {L"ProductName", L"Surface Ethernet"},
                           {L"NetEnabled", L"Enable"}},
                  TTextMap{{L"MACAddress", L"00:55"}, {L"ProductName", L"No maker"}, {L"NetEnabled", L"Disenable"}}));
}

TEST_F(WmiDeviceReaders, FirmwareTakesTheFirstOfAListAndNothingOfAnotherType) {
  const auto firmware = Devices(Cimv2(R"("Win32_BIOS": [
      {"Manufacturer": 7, "SMBIOSBIOSVersion": ["N3JET29W", "1.0"], "ReleaseDate": null, "SerialNumber": "PF3KX7Q2"},
      {"Manufacturer": "second"}])"),
                                &CSystemResourceRetrieval::RetrieveBIOS,
                                {L"Manufacturer", L"SMBIOSBIOSVersion", L"ReleaseDate", L"SerialNumber"});
  EXPECT_THAT(firmware,
              testing::ElementsAre(TTextMap{{L"SMBIOSBIOSVersion", L"N3JET29W"}, {L"SerialNumber", L"PF3KX7Q2"}}));
}

TEST_F(WmiDeviceReaders, TheBoardTemperatureIsTheFirstThermalZoneInWholeDegrees) {
  const struct {
    const char* zones;
    const wchar_t* temperature;
  } cases[] = {{R"([{"CurrentTemperature": 3032}, {"CurrentTemperature": 3500}])", L"30"},
               {R"([{"CurrentTemperature": 2731}])", L"0"},
               {R"([{"CurrentTemperature": 2700}])", L"-3"},
               {R"([{"CurrentTemperature": null}])", L""},
               {R"([])", L""}};
  for (const auto& check : cases) {
    const std::string machine = R"({"wmi": {"root\\cimv2": {"Win32_BaseBoard": [{"Manufacturer": "LENOVO"}]},
                                            "ROOT\\WMI": {"MSAcpi_ThermalZoneTemperature": )" +
                                std::string(check.zones) + "}}}";
    CResourceIterator* const board = Read(machine, &CSystemResourceRetrieval::RetrieveBaseBoard);
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(board->MoveNext());
    EXPECT_EQ(board->GetValue(L"Manufacturer"), L"LENOVO");
    EXPECT_EQ(board->GetValue(L"Temperature"), check.temperature) << check.zones;
  }
}

// A missing service, a failed query or fetch: no cursor, and never a crash. A property that cannot be
// read is empty.
TEST_F(WmiDeviceReaders, AFailureGivesNoCursorAndAnUnreadablePropertyNothing) {
  const std::string classes = R"("Win32_SoundDevice": [{"PNPDeviceID": "HDAUDIO\\1", "ProductName": "Speakers"}])";
  const auto withFailure = [&](const char* call, const char* subject) {
    return R"({"failures": [{"call": ")" + std::string(call) + R"(", "subject": ")" + subject + R"("}],)" +
           Cimv2(classes).substr(1);
  };
  for (const auto& [call, subject] : {std::pair{"CoCreateInstance", ""},
                                      {"IWbemLocator::ConnectServer", "cimv2"},
                                      {"IWbemServices::ExecQuery", "Win32_SoundDevice"},
                                      {"IEnumWbemClassObject::Next", "Win32_SoundDevice"}}) {
    EXPECT_EQ(Read(withFailure(call, subject), &CSystemResourceRetrieval::RetrieveSoundDevice), nullptr) << call;
  }
  EXPECT_THAT(Devices(withFailure("IWbemClassObject::Get", "ProductName"),
                      &CSystemResourceRetrieval::RetrieveSoundDevice, {L"PNPDeviceID", L"ProductName"}),
              testing::ElementsAre(TTextMap{{L"PNPDeviceID", L"HDAUDIO\\1"}}));
}

}  // namespace
