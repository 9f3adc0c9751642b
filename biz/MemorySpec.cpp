#include "biz/MemorySpec.h"

#include <cwchar>

namespace {

// The labels of the hardware service's memory notes, in the order in which they are tried.
constexpr wchar_t kCapacity[] = L"12.内存容量";
constexpr wchar_t kType[] = L"13.内存类型";
constexpr wchar_t kSockets[] = L"14.插槽数量";
constexpr wchar_t kMaximum[] = L"15.最大内存容量";
constexpr wchar_t kStandard[] = L"108.标配内存";
constexpr wchar_t kFactoryMaximum[] = L"109.出厂最大内存";
constexpr wchar_t kSupportedMaximum[] = L"110.支持最大内存";

constexpr wchar_t kOnBoard[] = L"1";
constexpr wchar_t kSocket[] = L"0";

// The character at the position, or a terminator outside the text.
wchar_t CharAt(const CStringW& text, int position) {
  return position >= 0 && position < text.GetLength() ? text.GetAt(position) : L'\0';
}

bool IsDigitAt(const CStringW& text, int position) {
  const wchar_t character = CharAt(text, position);
  return character >= L'0' && character <= L'9';
}

int DigitAt(const CStringW& text, int position) {
  return IsDigitAt(text, position) ? CharAt(text, position) - L'0' : 0;
}

int ToInt(const CStringW& text) { return _wtoi(text); }

// The one or two digits that end just before the position.
CStringW NumberBefore(const CStringW& text, int position) {
  if (position >= 2 && IsDigitAt(text, position - 2)) return text.Mid(position - 2, 2);
  return text.Mid(position - 1, 1);
}

// As NumberBefore, when a digit stands just before the position.
bool TakeNumberBefore(const CStringW& text, int position, std::vector<CStringW>& into, int times = 1) {
  if (position <= 0 || !IsDigitAt(text, position - 1)) return false;
  into.insert(into.end(), times, NumberBefore(text, position));
  return true;
}

// "8G内存", else "8GB内存".
int FindMemorySize(const CStringW& text) {
  const int position = text.Find(L"G内存");
  return position >= 0 ? position : text.Find(L"GB内存");
}

// The text after a size found by FindMemorySize: its marker is taken as three characters long.
CStringW AfterMemorySize(const CStringW& text, int position) { return text.Right(text.GetLength() - position - 3); }

class CReader {
 public:
  void Read(const CStringW& name, CStringW notes);
  TMemorySpecReading Assemble() const;

 private:
  void ReadSockets(const CStringW& notes);
  void ReadMaximum(CStringW notes);
  void ReadStandard(const CStringW& notes);

  CStringW m_capacity, m_type, m_speed;
  std::vector<CStringW> m_kinds, m_sizes, m_maxima;
};

void CReader::Read(const CStringW& name, CStringW notes) {
  if (name.Contains(kCapacity)) {
    const int position = notes.Find(L"GB");
    if (position >= 0) m_capacity = notes.Left(position);
  } else if (name.Contains(kType)) {
    const int speed = notes.Find(L"MHz");
    if (speed > 3) m_speed = notes.Mid(speed - 4, 7);
    const int type = notes.Find(L"DDR");
    if (type >= 0) m_type = notes.Mid(type, 4);
  } else if (name.Contains(kSockets)) {
    ReadSockets(notes);
  } else if (name.Contains(kMaximum)) {
    ReadMaximum(std::move(notes));
  } else if (name.Contains(kStandard)) {
    ReadStandard(notes);
  } else if (name.Contains(kFactoryMaximum)) {
    // Says nothing that the supported maximum does not.
  } else if (name.Contains(kSupportedMaximum)) {
    const int position = notes.Find(L"GB");
    m_maxima.push_back(position < 0 ? m_capacity : notes.Left(position));
  }
}

void CReader::ReadSockets(const CStringW& notes) {
  if (notes.IsEmpty()) return;
  const wchar_t first = notes.GetAt(0);
  const bool free = notes.Contains(L"空余");
  if (first == L'无') {
    m_kinds.push_back(kOnBoard);
    m_sizes.push_back(m_capacity);
  } else if (first == L'1' && notes.Contains(L"板载")) {
    m_kinds.insert(m_kinds.end(), {kOnBoard, kSocket});
    if (free) {
      m_sizes.insert(m_sizes.end(), {m_capacity, L"0"});
      return;
    }
    int position = FindMemorySize(notes);
    if (position <= 0) return;
    if (position > 1) m_sizes.push_back(NumberBefore(notes, position));
    const CStringW rest = AfterMemorySize(notes, position);
    position = FindMemorySize(rest);
    if (position > 1) m_sizes.push_back(NumberBefore(rest, position));
  } else if (first == L'1') {
    m_kinds.push_back(kSocket);
    m_sizes.push_back(m_capacity);
  } else {
    m_kinds.insert(m_kinds.end(), ToInt(notes.Left(1)), kSocket);
    if (free) m_sizes.insert(m_sizes.end(), {m_capacity, L"0"});
  }
}

void CReader::ReadMaximum(CStringW notes) {
  const int count = static_cast<int>(m_sizes.size());
  if (count == 1) {
    TakeNumberBefore(notes, notes.Find(L"GB"), m_maxima);
    return;
  }
  const int perSocket = notes.Find(L"每个插槽");
  if (perSocket > 0) {
    const CStringW rest = notes.Right(notes.GetLength() - perSocket - 4);
    int position = rest.Find(L"GB");
    if (position < 0) position = rest.Find(L"G");
    TakeNumberBefore(rest, position, m_maxima, count);
    return;
  }
  if (!notes.Contains(L"内存")) return;
  int position = FindMemorySize(notes);
  if (position <= 0) return;
  TakeNumberBefore(notes, position, m_maxima);
  notes = AfterMemorySize(notes, position);
  position = FindMemorySize(notes);
  if (position > 0) TakeNumberBefore(notes, position, m_maxima);
}

void CReader::ReadStandard(const CStringW& notes) {
  constexpr wchar_t kSocketCount[] = L"内存插槽数量";
  constexpr wchar_t kSocketsWord[] = L"内存插槽";
  constexpr wchar_t kOnBoardMemory[] = L"板载内存";

  const int gigabytes = notes.Find(L"GB");
  if (gigabytes > 0 && IsDigitAt(notes, gigabytes - 1)) {
    m_capacity = NumberBefore(notes, gigabytes);
    const int times = notes.Find(L'*');
    if (times < 0) {
      m_sizes.push_back(m_capacity);
    } else if (times > 5 && notes.Mid(times - 5, 4) == kOnBoardMemory) {
      if (times > 9 && IsDigitAt(notes, times - 9)) {
        m_capacity = IsDigitAt(notes, times - 10) ? notes.Mid(times - 10, 2) : notes.Mid(times - 9, 1);
        m_sizes.push_back(m_capacity);
      }
      const int count = notes.Find(kSocketCount);
      if (count > 10 && notes.Mid(count + 10, 2) == L"空余") {
        m_sizes.push_back(L"0");
      } else if (count >= 0) {
        const CStringW rest = notes.Mid(count);
        TakeNumberBefore(rest, rest.Find(L'G'), m_sizes);
      }
    } else if (const int modules = DigitAt(notes, times - 1)) {
      m_sizes.insert(m_sizes.end(), modules, FormatText(L"%d", DigitAt(notes, times + 1)));
    }
  }

  const bool onBoard = notes.Contains(kOnBoardMemory);
  if (const int count = notes.Find(kSocketCount); count >= 0) {
    if (onBoard) m_kinds.push_back(kOnBoard);
    m_kinds.insert(m_kinds.end(), ToInt(notes.Mid(count + 7, 1)), kSocket);
  } else if (const int sockets = notes.Find(kSocketsWord); sockets >= 0) {
    if (onBoard) m_kinds.push_back(kOnBoard);
    const CStringW digit = notes.Mid(sockets + 5, 1);
    if (IsSingleDigit(digit)) m_kinds.insert(m_kinds.end(), ToInt(digit), kSocket);
  } else {
    m_kinds.push_back(kOnBoard);
  }

  const int type = notes.Find(L"DDR");
  if (type >= 0) m_type = notes.Mid(type, 4);
  const int speed = notes.Find(L"MHz");
  if (speed >= 0) m_speed = notes.Mid(speed - 4, 4);
}

TMemorySpecReading CReader::Assemble() const {
  const int count = static_cast<int>(m_kinds.size());
  int fixed = 0;
  int fixedTotal = 0;
  for (int i = 0; i < count; ++i) {
    if (m_kinds[i] != kOnBoard) continue;
    ++fixed;
    if (i < static_cast<int>(m_sizes.size())) fixedTotal += ToInt(m_sizes[i]);
  }
  std::vector<CStringW> sizes = m_sizes;
  if (static_cast<int>(sizes.size()) < count) sizes.resize(count, L"0");

  TMemorySpecReading reading;
  for (int i = 0; i < count; ++i) {
    CStringW maximum;
    if (m_kinds[i] == kOnBoard) {
      maximum = sizes[i];
    } else if (m_maxima.empty()) {
      reading.incomplete = true;
      break;
    } else {
      // What the sockets share once the soldered memory is taken; none when the total says less.
      const int stated = ToInt(m_maxima[0]);
      const int sockets = count - fixed;  // this position among them
      maximum = FormatText(L"%d", stated > fixedTotal && sockets > 0 ? (stated - fixedTotal) / sockets : 0);
    }
    reading.positions.push_back({m_type, sizes[i], m_speed, maximum, m_kinds[i]});
  }
  return reading;
}

}  // namespace

bool IsSingleDigit(const CStringW& text) { return text.GetLength() == 1 && text[0] >= L'0' && text[0] <= L'9'; }

TMemorySpecReading ReadMemorySpecs(const std::vector<std::pair<CStringW, CStringW>>& items) {
  CReader reader;
  for (const auto& [name, notes] : items) reader.Read(name, notes);
  return reader.Assemble();
}
