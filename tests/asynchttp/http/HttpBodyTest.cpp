/*
 * Compares the bodies that CHttpClientSession builds with the exact bytes expected, without
 * sending anything. Parameters, raw texts and files gather in a session, which can then be asked
 * for its form, log or multipart body. The form body holds pairs and raw texts in the order they
 * were added, the log form is the same with credentials masked, and the multipart body takes
 * parameters and files but no raw texts.
 */
#include <gmock/gmock.h>

#include "Common/text/Convert.h"
#include "asynchttp/http/HttpClientSession.h"

namespace {

using tdwutil::CHttpClientSession;

const CStringW kBoundary = L"-----xz4BBcV-5C1C9B2B-95AC-4752-AF91-10B280A68D3B---";

// The string starts out filled, so a getter that appended to it instead of replacing it would fail
// the comparisons.
std::string FormBody(CHttpClientSession& session, bool forLog = false) {
  std::string body = "left over";
  forLog ? session.GetFormBodyForLog(body) : session.GetFormBody(body);
  return body;
}

std::string MultipartBody(CHttpClientSession& session) {
  std::string body = "left over";
  session.GetMultipartBody(body, kBoundary);
  return body;
}

TEST(HttpBody, JoinsPairsAndRawTextsAndEncodesOnlyTextValues) {
  CHttpClientSession pairs;
  pairs.AddParam(L"a", 1u);
  pairs.AddParam(L"b", L"x y");
  pairs.AddParam(L"名 n", L"名~/");
  // A space becomes %20, not a plus sign, and 名 becomes its three UTF-8 bytes E5 90 8D, escaped in
  // the value but bare in the name.
  EXPECT_EQ(FormBody(pairs), "a=1&b=x%20y&\xE5\x90\x8D n=%E5%90%8D%7E%2F");

  CHttpClientSession rawFirst;
  rawFirst.AddRawBody(std::string("{\"raw\":1}"));
  rawFirst.AddParam(L"k", L"v");
  // The separator depends on what stands before it: a raw text is followed directly by the pair,
  // while a pair is followed by & even when a raw text comes next.
  EXPECT_EQ(FormBody(rawFirst), "{\"raw\":1}k=v");

  CHttpClientSession rawLast;
  rawLast.AddParam(L"k", L"v");
  rawLast.AddRawBody(CStringW(L"名"));
  EXPECT_EQ(FormBody(rawLast), "k=v&\xE5\x90\x8D");

  // Drops the raw texts along with the pairs.
  rawLast.ClearParams();
  EXPECT_EQ(FormBody(rawLast), "");
}

TEST(HttpBody, MasksTheCredentialsInTheLogFormOnly) {
  CHttpClientSession session;
  for (const wchar_t* name : {L"user", L"password", L"newPassword", L"loginPWD", L"Password", L"access_token"}) {
    session.AddParam(name, L"s3 cret");
  }
  session.AddRawBody(std::string("{\"token\":\"t0k\"}"));
  // The mask is six stars whatever the length of the value, and it reaches into JSON in a raw text
  // as well.
  EXPECT_EQ(FormBody(session, true),
            "user=s3%20cret&password=******&newPassword=******&loginPWD=******&Password=s3%20cret&"
            "access_token=******&{\"token\":\"******\"}");
  // Asked after the log form, so masking must not have altered what the session holds.
  EXPECT_EQ(FormBody(session),
            "user=s3%20cret&password=s3%20cret&newPassword=s3%20cret&loginPWD=s3%20cret&Password=s3%20cret&"
            "access_token=s3%20cret&{\"token\":\"t0k\"}");
}

TEST(HttpBody, BuildsMultipartPartsWithTheirBytesAndTheClosingLine) {
  CHttpClientSession session;
  EXPECT_EQ(MultipartBody(session), "--" + WideToUtf8(kBoundary) + "--\r\n");

  // The length is given because the zero byte in the middle would otherwise end the text after one
  // character.
  const std::string bytes("a\0b", 3);
  session.AddFile(L"file", L"log.zip", bytes.data(), 3, L"text/plain");
  // A null pointer with length 0 is a valid file: its part keeps both headers and has an empty
  // body.
  session.AddFile(L"empty", L"none.txt", nullptr, 0, L"application/octet-stream");
  session.ClearParams();  // Leaves the files.
  session.AddParam(L"note", L"x y");
  session.AddRawBody(std::string("left out"));

  const std::string line = "--" + WideToUtf8(kBoundary) + "\r\n";
  // Parameters come before files although this one was added last, and their values are
  // percent-encoded here too.
  EXPECT_EQ(MultipartBody(session),
            line + "Content-Disposition: form-data; name=\"note\"\r\n\r\nx%20y\r\n" +  //
                line + "Content-Disposition: form-data; name=\"file\";filename=\"log.zip\"\r\n" +
                "Content-Type: text/plain\r\n\r\n" + bytes + "\r\n" +  //
                line + "Content-Disposition: form-data; name=\"empty\";filename=\"none.txt\"\r\n" +
                "Content-Type: application/octet-stream\r\n\r\n\r\n" +  //
                "--" + WideToUtf8(kBoundary) + "--\r\n");
}

TEST(HttpBody, EscapesQuotesAndLineBreaksInMultipartNames) {
  CHttpClientSession session;
  session.AddParam(L"a\"b", L"1");
  // A bare quote would end the name early and a bare line break would begin a header of its own.
  // Escaped as %22 and %0D%0A, the whole text stays inside the name.
  session.AddFile(L"f\r\nX-Forged: 1", L"\"evil\".txt", "x", 1, L"text/plain");
  const std::string body = MultipartBody(session);
  EXPECT_THAT(body, testing::HasSubstr("name=\"a%22b\"\r\n"));
  EXPECT_THAT(body, testing::HasSubstr("name=\"f%0D%0AX-Forged: 1\";filename=\"%22evil%22.txt\"\r\n"));
}

}  // namespace
