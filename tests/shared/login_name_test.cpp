#include <gtest/gtest.h>

#include <string>

#include "shared/login_name.h"

namespace {

TEST(LoginName, NamesThatAPathCouldMisreadAreRefused) {
  for (const char* good : {"admin", "张三", "o'neil", "a.b", "...", "x y"})
    EXPECT_TRUE(vx::IsUsableLoginName(good)) << good;
  const std::string bad[] = {"", ".", "..", "../x", "a/b", "a\\b", "a\tb", "a\nb", "a\x7F",
                             std::string("a\0b", 3)};
  for (const std::string& name : bad) EXPECT_FALSE(vx::IsUsableLoginName(name)) << name;
}

}  // namespace
