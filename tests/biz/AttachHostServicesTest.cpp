#include <windows.h>

#include <gmock/gmock.h>

#include "biz/IDriverManager.h"
#include "tests/support/FakeHostServices.h"
#include "tests/support/LoadedPlugin.h"

namespace {

TEST(AttachHostServices, AnswersTheOneManagerWithAHostAndWithout) {
  const CLoadedPlugin plugin;
  auto* const attach = FindExport<decltype(AttachHostServices)>(plugin.Module(), "AttachHostServices");
  ASSERT_NE(attach, nullptr);

  CFakeHostServices host;
  IDriverManager* const manager = attach(&host);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(attach(nullptr), manager);
  EXPECT_EQ(attach(&host), manager);
  EXPECT_NE(manager->Init(), nullptr);
  attach(nullptr);
}

}  // namespace
