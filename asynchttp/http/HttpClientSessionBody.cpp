#include "Common/text/Convert.h"
#include "Common/text/CredentialMask.h"
#include "Common/text/StringUtils.h"
#include "asynchttp/http/HttpClientSession.h"

namespace tdwutil {

void CHttpClientSession::ClearParams() { m_fields.clear(); }

void CHttpClientSession::AddParam(const CStringW& name, const CStringW& value) {
  m_fields.push_back({WideToUtf8(name), WideToUtf8(UrlEncode(value)), kHttpFieldPair});
}

void CHttpClientSession::AddParam(const CStringW& name, unsigned value) {
  m_fields.push_back({WideToUtf8(name), WideToUtf8(UIntToWide(value)), kHttpFieldPair});
}

void CHttpClientSession::AddFile(const CStringW& name, const CStringW& fileName, const void* data, int size,
                                 const CStringW& contentType) {
  THttpFilePart& part = m_files.emplace_back();
  part.name = name;
  part.fileName = fileName;
  part.contentType = contentType;
  if (data && size > 0) part.bytes.assign(static_cast<const char*>(data), size);
  part.data = part.bytes.data();
  part.size = static_cast<int>(part.bytes.size());
}

void CHttpClientSession::AddRawBody(const std::string& text) {
  m_fields.push_back({std::to_string(GetTickCount()), text, kHttpFieldRaw});
}

void CHttpClientSession::AddRawBody(const CStringW& text) { AddRawBody(WideToUtf8(text)); }

void CHttpClientSession::GetFormBody(std::string& out) { out = BuildFormBody(m_fields); }

// The body as it is sent, a request's own ready-made one included, with every credential masked.
void CHttpClientSession::GetFormBodyForLog(std::string& out) {
  GetFormBody(out);
  out = WideToUtf8(MaskCredentials(Utf8ToWide(out)));
}

void CHttpClientSession::GetMultipartBody(std::string& out, const CStringW& boundary) {
  out = BuildMultipartBody(m_fields, m_files, boundary);
}

}  // namespace tdwutil
