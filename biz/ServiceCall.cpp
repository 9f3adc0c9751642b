#include "biz/ServiceCall.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <typeinfo>

#include "Common/crypto/Rc4.h"
#include "Common/identity/AdapterAddresses.h"
#include "Common/suite/HostServices.h"
#include "Common/system/DeploymentSettings.h"
#include "Common/text/Convert.h"
#include "asynchttp/async/AsyncFuncCall.h"
#include "asynchttp/async/LibBizUIThread.h"
#include "asynchttp/http/HttpRequests.h"

namespace {

std::optional<std::string> Encrypt(std::string_view plain, size_t bufferSize) {
  const std::unique_ptr<char[]> cipher(new char[bufferSize]());
  if (!Rc4Base64Encrypt(plain.empty() ? std::string("-") : std::string(plain), cipher.get(), bufferSize)) {
    return std::nullopt;
  }
  return std::string(cipher.get());
}

bool EndsAppendedValue(unsigned character) {
  return character == '&' || character == '#' || character == ' ' || character < 0x20 || character == 0x7F;
}

template <typename Text, typename Character>
void AppendPercentEscape(Text& text, Character character) {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  const auto byte = static_cast<unsigned char>(character);
  text += Character('%');
  text += Character(kHexDigits[byte >> 4]);
  text += Character(kHexDigits[byte & 0xF]);
}

// The held value when it is a T; null otherwise, where any_cast would throw.
template <typename T>
const T* Held(const tdwutil::CAny& value) {
  return value.type() == typeid(T) ? tdwutil::any_cast<T>(&value) : nullptr;
}

}  // namespace

std::string HostAccessToken() {
  IHostServices* const host = g_pHostServices.load();
  return host ? OrEmpty(host->GetAccessToken()) : "";
}

std::string HostCtsToken() {
  IHostServices* const host = g_pHostServices.load();
  return host ? WideToUtf8(host->GetCtsToken()) : "";
}

CStringW HostPcType() {
  IHostServices* const host = g_pHostServices.load();
  if (!host) return {};
  wchar_t type[kPcTypeSize] = {};
  host->GetPcType(type, kPcTypeSize);
  type[kPcTypeSize - 1] = L'\0';  // A host that fills the buffer leaves no terminator.
  return type;
}

CStringW FirstAdapterMac() {
  CStringW mac;
  GetMacAddress(mac);
  return mac;
}

std::string AssistantRealm() { return GetAssistantRealm().value_or(""); }

std::string ServiceTicket() {
  IHostServices* const host = g_pHostServices.load();
  const std::string realm = AssistantRealm();
  if (!host || realm.empty()) return "";
  bool unused = false;
  return WideToUtf8(host->GetServiceTicket(unused, realm.c_str()));
}

std::optional<std::string> EncryptIdentifier(std::string_view plain) { return Encrypt(plain, kIdentifierCipherSize); }

std::optional<std::string> EncryptRecord(std::string_view plain) { return Encrypt(plain, kRecordCipherSize); }

// The Base64 text is cut to twice the length of the bytes; one more for the terminator.
std::optional<std::string> EncryptWholeRecord(std::string_view plain) {
  return Encrypt(plain, 2 * std::max<size_t>(plain.size(), 1) + 1);
}

CRefPtr<CHttpWebRequest> MakeJsonRequest(const TServiceAddress& address, const Json::Value& body) {
  CRefPtr<CHttpWebRequest> request = MakeJsonRequest(address);
  if (request) request->SetPostData(WriteJson(body));
  return request;
}

CRefPtr<CHttpWebRequest> MakeJsonRequest(const TServiceAddress& address) {
  if (!address.IsKnown()) return {};
  CRefPtr<CHttpWebRequest> request = CreateHttpWebRequest(address.url, address.method);
  request->SetContentType(kJsonContentType);
  return request;
}

std::optional<std::string> SendForAnswer(const CRefPtr<CHttpWebRequest>& request) {
  if (!request || !request->Send()) return std::nullopt;
  return request->GetResponseBody();
}

std::optional<CJsonView> SendForJson(const CRefPtr<CHttpWebRequest>& request) {
  const auto answer = SendForAnswer(request);
  return answer ? CJsonView::Parse(*answer) : std::nullopt;
}

std::string EscapeAppendedValue(std::string_view value) {
  std::string escaped;
  escaped.reserve(value.size());
  for (const char character : value) {
    if (EndsAppendedValue(static_cast<unsigned char>(character))) {
      AppendPercentEscape(escaped, character);
    } else {
      escaped += character;
    }
  }
  return escaped;
}

CStringW EscapeAppendedValue(const CStringW& value) {
  CStringW escaped;
  for (const wchar_t character : value.View()) {
    if (EndsAppendedValue(static_cast<unsigned>(character))) {
      AppendPercentEscape(escaped, character);
    } else {
      escaped += character;
    }
  }
  return escaped;
}

CStringW WideMember(const CJsonView& object, std::string_view member) {
  return object[member].WideText().value_or(CStringW());
}

std::unique_ptr<char[]> WideToUtf8Buffer(const wchar_t* text) {
  const std::string converted = WideToUtf8(text);
  std::unique_ptr<char[]> buffer(new char[converted.size() + 1]);
  std::memcpy(buffer.get(), converted.c_str(), converted.size() + 1);
  return buffer;
}

std::unique_ptr<wchar_t[]> Utf8ToWideBuffer(const char* text) {
  const CStringW converted = Utf8ToWide(text);
  const size_t length = static_cast<size_t>(converted.GetLength());
  std::unique_ptr<wchar_t[]> buffer(new wchar_t[length + 1]);
  std::wmemcpy(buffer.get(), converted.GetString(), length + 1);
  return buffer;
}

void DeliverAnswer(tdwutil::CAsyncResult* exchange, const tdwutil::CAny& callback, const TAnswerReader& read) {
  const auto* const held = Held<tdwutil::IAsyncCallback*>(callback);
  tdwutil::IAsyncCallback* const receiver = held ? *held : nullptr;
  const THttpResponseResult* const response = exchange ? Held<THttpResponseResult>(exchange->value) : nullptr;

  if (response && response->result == kHttpSucceeded && response->request) {
    auto result = std::make_unique<tdwutil::CAsyncResult>(tdwutil::CAsyncResult::kSucceeded);
    result->code = read(response->request->GetResponseBody(), result->value);
    if (!receiver) return;
    receiver->autoDelete = true;
    RunOnUIThread(tdwutil::MakeAsyncMemFun(receiver, &tdwutil::IAsyncCallback::OnResult, result.release()), false,
                  false);
    return;
  }
  if (!receiver) return;
  receiver->autoDelete = true;
  receiver->OnResult(new tdwutil::CAsyncResult(tdwutil::CAsyncResult::kFailed));
}
