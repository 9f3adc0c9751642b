/*
 * Feeds broken forms of sound texts to the readers of the configuration document, cookies, URLs
 * and memory notes, and checks that nothing new gets written. Each entry of kInputs joins a source
 * of mutations to a reader and becomes one test, which runs every mutation under RunWatched
 * between two write snapshots. The readers drop the parsed results, so the tests are about
 * surviving the input and not about its meaning.
 */
#include <windows.h>

#include <initializer_list>

#include <gmock/gmock.h>

#include "Common/suite/ConfigReader.h"
#include "Common/text/Convert.h"
#include "Common/text/Json.h"
#include "Common/text/StringUtils.h"
#include "asynchttp/http/HttpClientSession.h"
#include "asynchttp/http/HttpHeaders.h"
#include "biz/MemorySpec.h"
#include "tests/hostile/Mutations.h"
#include "tests/hostile/Watchdog.h"
#include "tests/hostile/WriteSnapshot.h"
#include "tests/support/Sandbox.h"

namespace {

using testing::IsEmpty;

// The configuration document with the services' table and one module's settings, in the suite's shape.
constexpr char kApis[] = R"({"BaseUrl":{"Url":"https://base.example"},"a.get":{"Url":"/get","Method":"get"},
    "c.full":{"Url":"https://full.example/x","Method":"post","Full":true}})";
// ReadDocument asks for factor and list by name, one a text and the other an array with an object
// in it, so renaming either here means renaming it there.
constexpr char kModuleConfig[] = R"({"factor":"2","regex":"first","list":[1,{"a":"b"}]})";

std::string Document(const std::string& apis, const std::string& module) {
  // Both JSON texts go in unescaped. The services sit in CDATA, which only "]]>" ends, but the
  // module's settings are plain XML text, where a stray "<" or "&" breaks the document as well as
  // the JSON.
  return R"(<?xml version="1.0" encoding="UTF-8"?><suite version="3.2.1"><Globle><Urls>u</Urls><API><![CDATA[)" + apis +
         R"(]]></API><Config>{"greeting":"hi","count":3}</Config></Globle><Module name="memory"><Config>)" + module +
         R"(</Config></Module></suite>)";
}

// Reads a document as the configuration's users do.
void ReadDocument(const std::string& text) {
  CConfigReader reader;
  // Refusing a broken document is a proper outcome; the model is taken only after a successful
  // parse.
  if (!reader.Parse(text)) return;
  const auto model = reader.TakeModel();
  model->GetModuleParam("memory", "factor");
  model->GetModuleParam("memory", "list");
}

std::vector<TMutation> DocumentMutations() {
  // The document is broken as a whole first, then each JSON text alone inside otherwise sound XML,
  // so that damage to the JSON can get past the XML parser to the code that reads it.
  const std::string sound = Document(kApis, kModuleConfig);
  std::vector<TMutation> mutations = MutateText(sound);
  for (TMutation& apis : MutateJson(kApis)) {
    mutations.push_back({"services " + apis.name, Document(apis.text, kModuleConfig)});
  }
  for (TMutation& module : MutateJson(kModuleConfig)) {
    mutations.push_back({"module " + module.name, Document(kApis, module.text)});
  }
  std::string deep = R"(<suite version="1"><Globle>)";
  // None of these elements is closed, so the text is both deep and cut short.
  for (int level = 0; level < kNestingDepth; ++level) deep += "<Module>";
  mutations.push_back({"elements nested deep", deep});
  return mutations;
}

void ReadCookie(const std::string& text) {
  THttpCookie cookie;
  tdwutil::CHttpResponseHeaders::ParseCookie(text, cookie);
}

void SplitAndDecode(const std::string& text) {
  CStringW scheme;
  CStringW host;
  CStringW path;
  int port = 0;
  tdwutil::CHttpClientSession::SplitUrl(Utf8ToWide(text), scheme, host, port, path);
  // Decodes the whole text whatever the split made of it, so a bad scheme does not keep an escape
  // such as %zz from the decoder.
  UrlDecode(Utf8ToWide(text));
}

// The product specification's items, from a JSON array of {"Name", "Notes"}, as the open hardware service
// gives them; members of another type are read as texts, the way the service's reader does.
void ReadMemoryNotes(const std::string& text) {
  std::vector<std::pair<CStringW, CStringW>> items;
  for (const CJsonView& note : CJsonView::ParseOrNull(text).Elements()) {
    // A missing name or note becomes an empty text, so each element of the array still yields a
    // pair.
    items.emplace_back(Utf8ToWide(note["Name"].AsText().value_or("")), Utf8ToWide(note["Notes"].AsText().value_or("")));
  }
  ReadMemorySpecs(items);
}

constexpr char kMemoryNotes[] = R"([{"Name":"12.\u5185\u5b58\u5bb9\u91cf","Notes":"16GB"},
    {"Name":"13.\u5185\u5b58\u7c7b\u578b","Notes":"DDR4 3200MHz"},
    {"Name":"14.\u63d2\u69fd\u6570\u91cf","Notes":"1\u4e2a\u677f\u8f7d\uff0c2\u4e2a\u63d2\u69fd\u7a7a\u4f59"},
    {"Name":"110.\u652f\u6301\u6700\u5927\u5185\u5b58","Notes":"40GB"},{"Name":"108.\u6807\u914d\u5185\u5b58","Notes":"8GB"}])";

// The first note's literal is split before its second number, because the digit 2 would otherwise
// be read as part of the escape \x8C.
std::vector<TMutation> MemoryNoteMutations() {
  std::vector<TMutation> mutations = MutateJson(kMemoryNotes);
  // The numbers and units inside the notes matter more than their JSON.
  for (const char* sound : {"1\xE4\xB8\xAA\xE6\x9D\xBF\xE8\xBD\xBD\xEF\xBC\x8C"
                            "2\xE4\xB8\xAA",
                            "DDR4 3200MHz", "40GB"}) {
    for (TMutation& note : MutateText(sound)) {
      // A broken note may hold quotes or control characters; escaping it keeps the JSON around it
      // sound, so the damage reaches the reader of the notes.
      mutations.push_back({"note " + note.name, R"([{"Name":"14.x","Notes":")" + EscapeJson(note.text) +
                                                    R"("},{"Name":"110.x 13.x 12.x","Notes":")" +
                                                    EscapeJson(note.text) + R"("}])"});
    }
  }
  return mutations;
}

// Each of several sound texts of one kind and its broken forms, named after the text they came from.
std::vector<TMutation> MutateTexts(std::initializer_list<const char*> sounds) {
  std::vector<TMutation> mutations;
  for (const char* sound : sounds) {
    // The sound text goes first, so trouble with good input shows under its own name.
    mutations.push_back({std::string(sound) + ": as it is", sound});
    for (TMutation& mutation : MutateText(sound)) {
      mutations.push_back({std::string(sound) + ": " + mutation.name, std::move(mutation.text)});
    }
  }
  return mutations;
}

// The mutations come from a function, so a test builds only its own case's inputs, when it runs
// and not at program start.
struct TInputCase {
  const char* name;
  std::function<std::vector<TMutation>()> mutations;
  std::function<void(const std::string& text)> read;
};

// The names become parts of test names, so GoogleTest needs them unique and made of letters,
// digits and underscores.
const TInputCase kInputs[] = {
    {"ConfigDocument", DocumentMutations, ReadDocument},
    {"Cookie",
     [] {
       return MutateTexts({"sid=a%20b; Path=/x; Domain=.example.test; Max-Age=60; Secure; HttpOnly",
                           R"(pref="a=b; c"; Expires=Wed, 21 Oct 2037 07:28:00 GMT; SameSite=Lax)",
                           "k=", "only-a-name"});
     },
     ReadCookie},
    {"Url",
     [] {
       return MutateTexts({"https://user:pw@host.example:8443/p/a%E4%B8%AD.png?x=1&y=%zz#frag", "http://host.example",
                           "https://[::1]:443/%2e%2e/a%20b/%E4%B8%AD#top", "host.example/no-scheme?q"});
     },
     SplitAndDecode},
    {"MemoryNotes", MemoryNoteMutations, ReadMemoryNotes},
};

class InputMutation : public testing::TestWithParam<size_t> {};

TEST_P(InputMutation, SurvivesEveryBrokenFormAndWritesNothing) {
  const TInputCase& input = kInputs[GetParam()];
  // One snapshot serves the whole case: a new entry is reported for the case, not for the mutation
  // that caused it.
  const auto before = TakeWriteSnapshot();
  for (const TMutation& mutation : input.mutations()) {
    RunWatched(std::string(input.name) + ": " + mutation.name, [&] { input.read(mutation.text); });
  }
  EXPECT_THAT(NewEntries(before, TakeWriteSnapshot()), IsEmpty());
}

// The parameter is an index, and its range follows the size of kInputs, so a new entry there is
// tested without a change here.
INSTANTIATE_TEST_SUITE_P(Inputs, InputMutation, testing::Range<size_t>(0, std::size(kInputs)),
                         [](const testing::TestParamInfo<size_t>& info) {
                           return std::string(kInputs[info.param].name);
                         });

}  // namespace
