#include "asynchttp/http/HttpBody.h"

#include "Common/text/Convert.h"

namespace {

// A quote or a line break would end the quoted name early and let the text forge part headers.
CStringW QuotedName(const CStringW& name) {
  CStringW quoted = L"\"";
  for (const wchar_t character : name.View()) {
    switch (character) {
      case L'"': quoted += L"%22"; break;
      case L'\r': quoted += L"%0D"; break;
      case L'\n': quoted += L"%0A"; break;
      default: quoted += character;
    }
  }
  return quoted + L'"';
}

}  // namespace

CStringW UIntToWide(unsigned value) { return FormatText(L"%u", value); }

std::string BuildFormBody(const std::vector<THttpFormField>& fields) {
  std::string body;
  for (size_t i = 0; i < fields.size(); ++i) {
    const THttpFormField& field = fields[i];
    if (field.kind == kHttpFieldRaw) {
      body += field.value;
    } else if (field.kind == kHttpFieldPair) {
      body += field.name + "=";
      body += field.value;
      if (i + 1 < fields.size()) body += "&";
    }
  }
  return body;
}

std::string BuildMultipartBody(const std::vector<THttpFormField>& fields, const std::vector<THttpFilePart>& files,
                               const CStringW& boundary) {
  const std::string delimiter = "--" + WideToUtf8(boundary) + "\r\n";
  std::string body;
  for (const THttpFormField& field : fields) {
    if (field.kind != kHttpFieldPair) continue;
    body += delimiter + "Content-Disposition: form-data; name=";
    body += WideToUtf8(QuotedName(Utf8ToWide(field.name))) + "\r\n\r\n" + field.value + "\r\n";
  }
  for (const THttpFilePart& file : files) {
    const CStringW head =
        FormatText(L"--%s\r\nContent-Disposition: form-data; name=%s;filename=%s\r\nContent-Type: %s\r\n\r\n", boundary,
                   QuotedName(file.name), QuotedName(file.fileName), file.contentType);
    body += WideToUtf8(head);
    body.append(file.bytes.data(), file.size);
    body += "\r\n";
  }
  return body + "--" + WideToUtf8(boundary) + "--\r\n";
}
