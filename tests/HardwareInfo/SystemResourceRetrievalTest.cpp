#include <thread>

#include <gtest/gtest.h>

#include "HardwareInfo/DeviceReaders.h"
#include "HardwareInfo/SystemResourceRetrieval.h"
#include "tests/support/SimulatedMachine.h"

namespace {

TEST(SystemResourceRetrieval, ReadsTheProcessorFromWmi) {
  CSystemResourceRetrieval session;
  ASSERT_TRUE(session.Connect());
  EXPECT_TRUE(session.Connect());

  CResourceIterator* const processor = session.RetrieveProcessor();
  ASSERT_NE(processor, nullptr);
  EXPECT_EQ(processor->GetValue(L"Name"), L"");  // before the first
  ASSERT_TRUE(processor->MoveNext());
  EXPECT_NE(processor->GetValue(L"Name"), L"");
  EXPECT_GT(_wtoi(processor->GetValue(L"MaxClockSpeed")), 0);
  EXPECT_TRUE(processor->GetValue(L"L1DataCacheSize").Contains(L" * "))
      << std::wstring(processor->GetValue(L"L1DataCacheSize").View());
  EXPECT_EQ(processor->GetValue(L"NoSuchProperty"), L"");

  EXPECT_FALSE(processor->MoveNext());
  EXPECT_FALSE(processor->MoveNext());
  EXPECT_EQ(processor->GetValue(L"Name"), L"");
}

TEST(SystemResourceRetrieval, EveryReaderAnswersFromWmi) {
  CSystemResourceRetrieval session;
  session.Connect();
  CResourceIterator* const bios = session.RetrieveBIOS();
  ASSERT_NE(bios, nullptr);
  ASSERT_TRUE(bios->MoveNext());
  // yyyy-mm-dd
  EXPECT_EQ(bios->GetValue(L"ReleaseDate").GetLength(), 10) << std::wstring(bios->GetValue(L"ReleaseDate").View());

  for (CResourceIterator* const cursor : {session.RetrieveBaseBoard(), session.RetrieveVideoController(),
                                          session.RetrieveSoundDevice(), session.RetrieveNetworkInterface()}) {
    ASSERT_NE(cursor, nullptr);
  }
}

TEST(SystemResourceRetrieval, AnUnconnectedSessionReadsNothing) {
  CSystemResourceRetrieval session;
  EXPECT_EQ(session.RetrieveProcessor(), nullptr);
  EXPECT_EQ(session.RetrieveVideoController(), nullptr);
}

// A fetch that fails halfway drops the devices already read: the cursor that an earlier read handed out
// then holds none of theirs, nor of its own.
TEST(SystemResourceRetrieval, AFetchThatFailsLeavesTheCursorEmpty) {
  // The first read takes three fetches, the end included; the second fails after its first device.
  const CAttachedMachine machine(R"({
    "wmi": {"root\\cimv2": {"Win32_SoundDevice": [{"PNPDeviceID": "HDAUDIO\\1"}, {"PNPDeviceID": "HDAUDIO\\2"}]}},
    "failures": [{"call": "IEnumWbemClassObject::Next", "subject": "Win32_SoundDevice", "after": 4}]})");
  CSystemResourceRetrieval session;
  session.Connect();
  CResourceIterator* const sound = session.RetrieveSoundDevice();
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->Size(), 2u);

  EXPECT_EQ(session.RetrieveSoundDevice(), nullptr);
  EXPECT_EQ(sound->Size(), 0u);
  EXPECT_FALSE(sound->MoveNext());
  EXPECT_EQ(sound->GetValue(L"PNPDeviceID"), L"");
}

TEST(SystemResourceRetrieval, WorksInASingleThreadedApartmentAndLeavesIt) {
  std::thread([] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    {
      CSystemResourceRetrieval session;
      session.Connect();
      CResourceIterator* const processor = session.RetrieveProcessor();
      ASSERT_NE(processor, nullptr);
      EXPECT_TRUE(processor->MoveNext());
    }
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);  // still initialised
    CoUninitialize();
    CoUninitialize();
  }).join();
}

TEST(ResourceIterator, AnEmptyTextReadsAsAbsentAndTheFirstValueStays) {
  CResourceIterator cursor(DiskDrive_Resource);
  auto properties = std::make_unique<TResourceProperties>();
  StoreProperty(*properties, L"Model", L"first");
  StoreProperty(*properties, L"Model", L"second");
  StoreProperty(*properties, L"Empty", L"");
  cursor.Append(std::move(properties));
  ASSERT_TRUE(cursor.MoveNext());
  EXPECT_EQ(cursor.GetValue(L"Model"), L"first");
  EXPECT_EQ(cursor.GetValue(L"model"), L"");  // names are exact
  EXPECT_EQ(cursor.GetValue(L"Empty"), L"");

  cursor.Clear();
  EXPECT_EQ(cursor.Category(), DiskDrive_Resource);
  EXPECT_FALSE(cursor.MoveNext());
}

TEST(DeviceReaders, ACimDateBecomesYearMonthDay) {
  EXPECT_EQ(FormatCimDate(L"20201231000000.000000+000"), L"2020-12-31");
  EXPECT_EQ(FormatCimDate(L"201906"), L"2019-06-");
  EXPECT_EQ(FormatCimDate(L""), L"--");
}

}  // namespace
