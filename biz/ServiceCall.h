#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <json/value.h>

#include "Common/text/Json.h"
#include "Platform/CStringW.h"
#include "asynchttp/async/Any.h"
#include "asynchttp/async/AsyncCallback.h"
#include "asynchttp/async/AsyncResult.h"
#include "asynchttp/http/HttpWebRequest.h"
#include "biz/ServiceAddress.h"

// What every call of the maker's web services shares: the standard fields, the encrypted fields, the JSON
// request, the blocking exchange and the reading of the answer.

inline constexpr wchar_t kJsonContentType[] = L"application/json; charset=utf-8";
inline constexpr char kKeyId[] = "1";  // "key_id": the services know one key.

// The standard fields; each is empty when there is no host or the host has none.
std::string HostAccessToken();
std::string HostCtsToken();
// The host's machine category, as its buffer of kPcTypeSize characters holds it.
inline constexpr int kPcTypeSize = 260;
CStringW HostPcType();
// The first adapter's address as GetMacAddress gives it; empty when the adapters cannot be listed.
CStringW FirstAdapterMac();
// The user's ticket for the assistant realm, and that realm; both empty when the deployment names no realm.
std::string ServiceTicket();
std::string AssistantRealm();

// The buffers that the "en" fields are written into, which bound how long a plain text may be.
inline constexpr size_t kIdentifierCipherSize = 260;
inline constexpr size_t kRecordCipherSize = 1024;

// RC4 under the deployment's key, then Base64, of UTF-8 text. An empty identifier travels as "-". Nothing when
// there is no key or the cipher does not fit: the field may not go out in the clear.
std::optional<std::string> EncryptIdentifier(std::string_view plain);
std::optional<std::string> EncryptRecord(std::string_view plain);
// The same for a record that is not bounded by a buffer.
std::optional<std::string> EncryptWholeRecord(std::string_view plain);

// A POST or GET of the JSON body to the address; empty when the address is nowhere.
CRefPtr<CHttpWebRequest> MakeJsonRequest(const TServiceAddress& address, const Json::Value& body);
// The same without a body, for services that take their values in the query and still want the type.
CRefPtr<CHttpWebRequest> MakeJsonRequest(const TServiceAddress& address);

// The body of a 2xx answer; nothing for no request or a failed exchange.
std::optional<std::string> SendForAnswer(const CRefPtr<CHttpWebRequest>& request);

// The answer as JSON; nothing for no request, a failed exchange, or a text that is not JSON.
std::optional<CJsonView> SendForJson(const CRefPtr<CHttpWebRequest>& request);

// A value that a service takes appended to a query or form as it is, unencoded. What would end the value,
// or the request line, is percent-escaped: "&", "#", blanks and control characters. Every other character
// goes as it is, so that the services read the values they always did.
std::string EscapeAppendedValue(std::string_view value);
CStringW EscapeAppendedValue(const CStringW& value);

// The asynchronous exchange: the request goes out on a worker thread, where the owner's handler receives
// its outcome and the caller's callback, which it hands to DeliverAnswer. Without a request nothing is sent
// and the callback is never called.
template <typename TOwner>
void SendForCallback(TOwner* owner, const CRefPtr<CHttpWebRequest>& request,
                     typename tdwutil::CAsyncCallback<TOwner>::Handler1 handler, tdwutil::IAsyncCallback* callback) {
  if (request) request->SendAsync(tdwutil::MakeAsyncCallback(owner, handler, tdwutil::CAny(callback)));
}

// Reads an answer into a fresh record held by the value; 0 when the answer was JSON, 1 when not.
using TAnswerReader = std::function<int32_t(const std::string& answer, tdwutil::CAny& value)>;

// A handler's work on the worker thread. The body of a 2xx answer is read, and the caller's callback
// receives the reader's code with the record, by way of the UI thread when a host registered one. Any other
// outcome gives code 1 with the value int 0, on this thread. Without a callback the answer is read and dropped.
void DeliverAnswer(tdwutil::CAsyncResult* exchange, const tdwutil::CAny& callback, const TAnswerReader& read);

// The same with an answer parser of the services' kind and its record as the parser's defaults make it.
template <typename TAnswer, typename TRecord>
void DeliverAnswer(tdwutil::CAsyncResult* exchange, const tdwutil::CAny& callback,
                   int32_t (*parse)(TAnswer answer, TRecord* record)) {
  DeliverAnswer(exchange, callback, [parse](const std::string& answer, tdwutil::CAny& value) {
    TRecord record;
    const int32_t code = parse(answer, &record);
    value = std::move(record);
    return code;
  });
}

// A member read as UTF-8 text into wide text; empty when absent or not a text.
CStringW WideMember(const CJsonView& object, std::string_view member);

// Copies for callers that keep raw arrays. A null text gives an empty array of its own, so every
// result is freed alike.
std::unique_ptr<char[]> WideToUtf8Buffer(const wchar_t* text);
std::unique_ptr<wchar_t[]> Utf8ToWideBuffer(const char* text);
