#include <gmock/gmock.h>

#include "plugin/report/CategoryReports.h"
#include "tests/plugin/report/Devices.h"

namespace {

const TDevice kCodec = {
    {L"ProductName", L"Realtek(R) Audio"},
    {L"Manufacturer", L"Realtek"},
    {L"PNPDeviceID", L"HDAUDIO\\FUNC_01&VEN_10EC&DEV_0257&SUBSYS_17AA22E8&REV_1000\\4&1A2B&0&0001"}};
const TDevice kMonitorAudio = {{L"ProductName", L"英特尔(R) 显示器音频"},
                               {L"Manufacturer", L"Intel(R) Corporation"},
                               {L"PNPDeviceID", L"INTELAUDIO\\FUNC_01&VEN_8086&DEV_2812&SUBSYS_80860101"}};

TEST(SoundCardReport, KeepsEveryPairAtItsPositionAndSummarisesTheLastDevice) {
  const TDevice second = {{L"ProductName", L"NVIDIA High Definition Audio"}, {L"Manufacturer", L"NVIDIA"}};
  CHardwareInfoResponse response;
  FillSoundCardItems(MakeCursor({kCodec, second}).get(), response);
  ASSERT_EQ(response.soundCards.size(), 2u);
  EXPECT_EQ(
      PairsOf(*response.soundCards[0]),
      (TPairs{{L"名称", L"Realtek(R) Audio"}, {L"品牌", L"Realtek"}, {L"硬件ID", L"VEN_10EC&DEV_0257"}, {L"", L""}}));
  EXPECT_EQ(PairsOf(*response.soundCards[1]),
            (TPairs{{L"名称", L"NVIDIA High Definition Audio"}, {L"品牌", L"NVIDIA"}, {L"硬件ID", L""}, {L"", L""}}));
  EXPECT_EQ(response.summary.soundCard, L"NVIDIA NVIDIA High Definition Audio");
}

TEST(SoundCardReport, DropsAMonitorsAudioOnlyBesideOtherDevices) {
  // The mark at the very start of the text does not count.
  const TDevice markFirst = {{L"Manufacturer", L"显示器"}, {L"ProductName", L"Audio"}};
  struct {
    std::vector<TDevice> devices;
    size_t kept;
    const wchar_t* summary;
  } const cases[] = {
      {{kMonitorAudio, kCodec}, 1, L"Realtek Realtek(R) Audio"},
      {{kCodec, kMonitorAudio}, 1, L"Realtek Realtek(R) Audio"},
      {{kMonitorAudio}, 1, L"Intel(R) Corporation 英特尔(R) 显示器音频"},
      {{kCodec, markFirst}, 2, L"显示器 Audio"},
      {{}, 0, L""},
  };
  for (const auto& test : cases) {
    CHardwareInfoResponse response;
    FillSoundCardItems(MakeCursor(test.devices).get(), response);
    EXPECT_EQ(response.soundCards.size(), test.kept);
    EXPECT_EQ(response.summary.soundCard, test.summary);
  }
  CHardwareInfoResponse response;
  FillSoundCardItems(nullptr, response);
  EXPECT_TRUE(response.soundCards.empty());
}

}  // namespace
