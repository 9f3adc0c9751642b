// The DLL as a file, read by objdump.

#include <regex>
#include <set>

#include <gmock/gmock.h>

#include "tests/support/Process.h"
#include "tests/support/Sandbox.h"

namespace {

using testing::HasSubstr;

std::string DumpHeaders() {
  return RunUnixTool({"i686-w64-mingw32-objdump", "-p", UnixPath(BuildPath(L"stage/Plugins/DeviceSurveyor.dll"))})
      .output;
}

std::vector<std::string> FindAll(const std::string& text, const char* pattern) {
  const std::regex expression(pattern);
  return {std::sregex_token_iterator(text.begin(), text.end(), expression, 1), std::sregex_token_iterator()};
}

TEST(Image, ExportsItsInterfaceAndNothingElse) {
  const std::string headers = DumpHeaders();
  const size_t table = headers.find("[Ordinal/Name Pointer] Table");
  const std::string names = headers.substr(table, headers.find("\n\n", table) - table);

  std::vector<std::string> command = FindAll(names, R"(\[ *\d+\] (\w+))");
  command.insert(command.begin(), {"i686-w64-mingw32-c++filt", "--no-strip-underscore"});
  const std::vector<std::string> exports = FindAll(RunUnixTool(command).output, "(.+)\n");

  const std::set<std::string> expected = {
      "GetPluginInstance",
      "AttachHostServices",  // How a host reaches the web-service client.
      "IPlugin::IPlugin()",
      "IPlugin::IPlugin(IPlugin const&)",
      "IPlugin::IPlugin(IPlugin&&)",
      "IPlugin::operator=(IPlugin const&)",
      "IPlugin::operator=(IPlugin&&)",
      "IPlugin::Cancel()",
      "vtable for IPlugin",
      "FileLogger::ReadLogger(CStringW&, unsigned int)",
      "FileLogger::operator=(FileLogger const&)",
  };
  EXPECT_EQ(std::set(exports.begin(), exports.end()), expected);
}

TEST(Image, IsA32BitDllWithDepAndAslrThatNeedsOnlyWindows) {
  const std::string headers = DumpHeaders();
  EXPECT_THAT(headers, AllOf(HasSubstr("pei-i386"), HasSubstr("NX_COMPAT"), HasSubstr("DYNAMIC_BASE")));

  const std::vector<std::string> imports =
      FindAll(headers.substr(0, headers.find("The Export Tables")), R"(DLL Name: (\S+))");
  EXPECT_FALSE(imports.empty());
  for (const std::string& name : imports) {
    EXPECT_NE(GetFileAttributesA(("C:\\windows\\system32\\" + name).c_str()), INVALID_FILE_ATTRIBUTES) << name;
  }
}

}  // namespace
