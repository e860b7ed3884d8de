// The login check costs the same for every refusal: one Argon2id run of the
// stored hashes' parameters, whether the account exists or not, so that its
// time tells nothing of which logins exist. The hash runs are seen where they
// happen, in libsodium's two calls that run Argon2id (this test's link wraps
// them); it is the first check of the process on purpose, so that nothing
// made ahead of it (a stand-in hash kept from an earlier check) hides a run.
#include <gtest/gtest.h>
#include <sodium.h>

#include <string>
#include <vector>

#include "platform/odbc/odbc_result.h"
#include "suite/passgate/login_check.h"
#include "tests/desktop/test_program_folder.h"
#include "tests/support/answer_matchers.h"

namespace {
// The hash texts Argon2id ran for (a new hash is recorded as "new").
std::vector<std::string> g_runs;
}  // namespace

extern "C" {
int __real_crypto_pwhash_str_alg(char out[crypto_pwhash_STRBYTES], const char* passwd,
                                 unsigned long long passwdlen, unsigned long long opslimit, size_t memlimit,
                                 int alg);
int __real_crypto_pwhash_str_verify(const char* str, const char* passwd, unsigned long long passwdlen);

int __wrap_crypto_pwhash_str_alg(char out[crypto_pwhash_STRBYTES], const char* passwd,
                                 unsigned long long passwdlen, unsigned long long opslimit, size_t memlimit,
                                 int alg) {
  g_runs.push_back("new");
  return __real_crypto_pwhash_str_alg(out, passwd, passwdlen, opslimit, memlimit, alg);
}

int __wrap_crypto_pwhash_str_verify(const char* str, const char* passwd, unsigned long long passwdlen) {
  g_runs.push_back(str);
  return __real_crypto_pwhash_str_verify(str, passwd, passwdlen);
}
}

namespace {

// "$argon2id$v=19$m=65536,t=2,p=1": what decides the cost of a run.
std::string Parameters(const std::string& hash) {
  size_t at = 0;
  for (int i = 0; i < 3 && at != std::string::npos; ++i) at = hash.find('$', at + 1);
  return hash.substr(0, at);
}

TEST(LoginCheckCost, EveryRefusalCostsOneRunOfTheStoredParameters) {
  vx::test::TestProgramFolder folder("login_cost");
  folder.WriteConnection();
  vx::test::AddAccount(folder, "clerk", "right", "住院收费员");
  folder.Exec("insert into system_password ([登陆名],[角色策略],[帐号状态]) values ('nohash','住院收费员','正常')");
  const std::string stored =
      vx::test::Reached(vx::RunQuery(folder.db(), "select * from system_password where [登陆名]='clerk'"))
          .text("密码散列");

  const struct {
    const char* login;
    const char* password;
    vx::LoginVerdict verdict;
  } cases[] = {
      {"nobody", "right", vx::LoginVerdict::WrongLoginOrPassword},  // no such account
      {"clerk", "wrong", vx::LoginVerdict::WrongLoginOrPassword},
      {"nohash", "", vx::LoginVerdict::WrongLoginOrPassword},  // an account without a hash
      {"clerk", "right", vx::LoginVerdict::Accepted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.login) + " / " + c.password);
    g_runs.clear();
    EXPECT_EQ(vx::CheckLogin(folder.db(), c.login, c.password).verdict, c.verdict);
    ASSERT_EQ(g_runs.size(), 1u);
    EXPECT_EQ(Parameters(g_runs[0]), Parameters(stored));
  }
}

}  // namespace
