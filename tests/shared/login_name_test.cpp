/*
 * Checks two login-name rules: IsUsableLoginName refuses names that a path could misread and takes
 * any other text, while IsAcceptableNewLogin also caps the length at kMaxLoginBytes bytes and
 * refuses text that is not UTF-8 or that has blanks at either end.
 */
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

TEST(LoginName, NewAccountsOnlyGetLoginsThatCanSignIn) {
  const std::string longest(vx::kMaxLoginBytes, 'a');
  for (const std::string& good : {std::string("admin"), std::string("张三"), longest})
    EXPECT_TRUE(vx::IsAcceptableNewLogin(good)) << good;
  const std::string bad[] = {"../x", longest + "a", std::string(120 * 1024, 'a'),
                             "\xC0\xAF", "a\xFF", "\xE5\xBC",  // not UTF-8
                             " admin", "admin ", "\xE3\x80\x80张三"};  // blanks the dialog trims
  for (const std::string& name : bad) EXPECT_FALSE(vx::IsAcceptableNewLogin(name)) << name;
}

}  // namespace
