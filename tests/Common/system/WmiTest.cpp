#include <gtest/gtest.h>

#include "Common/system/Wmi.h"

namespace {

// A list of texts, as WMI hands over a property of type string[].
CComVariant TextList(std::initializer_list<const wchar_t*> texts) {
  CComVariant list;
  list.vt = VT_ARRAY | VT_BSTR;
  list.parray = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(texts.size()));
  LONG index = 0;
  for (const wchar_t* text : texts) {
    const CComBSTR element(text);
    SafeArrayPutElement(list.parray, &index, element.Get());  // copies
    ++index;
  }
  return list;
}

CComVariant Scalar(VARTYPE type, LONG value) {
  CComVariant scalar;
  scalar.vt = type;
  scalar.lVal = value;
  return scalar;
}

TEST(WmiValue, AListGivesItsFirstElement) {
  EXPECT_EQ(WmiText(TextList({L"first", L"second"})), L"first");
  EXPECT_EQ(WmiText(TextList({})), L"");

  CComVariant numbers;
  numbers.vt = VT_ARRAY | VT_I4;
  numbers.parray = SafeArrayCreateVector(VT_I4, 0, 2);
  LONG index = 0, value = -7;
  SafeArrayPutElement(numbers.parray, &index, &value);
  EXPECT_EQ(WmiInteger(numbers), -7);
}

TEST(WmiValue, NullAndOtherTypesGiveNothing) {
  CComVariant null;
  null.vt = VT_NULL;
  EXPECT_EQ(WmiText(null), L"");
  EXPECT_EQ(WmiInteger(null), std::nullopt);
  EXPECT_EQ(WmiFlag(null), std::nullopt);
  EXPECT_EQ(WmiText(Scalar(VT_I4, 5)), L"");
  EXPECT_EQ(WmiFlag(Scalar(VT_I4, 1)), std::nullopt);
  EXPECT_EQ(WmiInteger(TextList({L"12"})), std::nullopt);
  EXPECT_TRUE(WmiBytes(TextList({L"12"})).empty());

  CComVariant broken;
  broken.vt = VT_ARRAY | VT_BSTR;  // and no array
  EXPECT_EQ(WmiText(broken), L"");
}

TEST(WmiValue, IntegersOfEveryWidthAreSigned32Bit) {
  EXPECT_EQ(WmiInteger(Scalar(VT_I4, -5)), -5);
  EXPECT_EQ(WmiInteger(Scalar(VT_UI4, static_cast<LONG>(0xC0000000))), static_cast<int32_t>(0xC0000000));
  EXPECT_EQ(WmiInteger(Scalar(VT_UI2, 0xFFFF)), 0xFFFF);
  EXPECT_EQ(WmiInteger(Scalar(VT_UI1, 0x1FF)), 0xFF);
  EXPECT_EQ(WmiFlag(Scalar(VT_BOOL, VARIANT_TRUE)), true);
  EXPECT_EQ(WmiFlag(Scalar(VT_BOOL, VARIANT_FALSE)), false);
}

TEST(WmiValue, BytesComeWhole) {
  CComVariant bytes;
  bytes.vt = VT_ARRAY | VT_UI1;
  bytes.parray = SafeArrayCreateVector(VT_UI1, 0, 3);
  for (LONG index = 0; index < 3; ++index) {
    BYTE value = static_cast<BYTE>(index + 1);
    SafeArrayPutElement(bytes.parray, &index, &value);
  }
  EXPECT_EQ(WmiBytes(bytes), (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
