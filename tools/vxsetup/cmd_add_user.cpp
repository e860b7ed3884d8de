/*
 * Implements the add-user command: it checks the login and role, locks the program folder, reads a
 * password from standard input, hashes it and inserts a new row into system_password. The login
 * and role are checked before any folder or database work, and the database is reached only after
 * the password has been hashed. HasAccount looks for an existing row with that login just before
 * the insert. Each failure prints a message to standard error and returns 1, while a wrong
 * argument count returns 2.
 */
#include "tools/vxsetup/cmd_add_user.h"

#include <termios.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <iostream>
#include <optional>
#include <string>

#include "db/schema.h"
#include "platform/odbc/odbc_result.h"
#include "platform/os/security_settings.h"
#include "platform/text/cp936.h"
#include "shared/database_connection.h"
#include "shared/login_name.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"
#include "suite/passgate/password_hash.h"
#include "tools/vxsetup/commands.h"
#include "tools/vxsetup/folder_lock.h"
#include "tools/vxsetup/program_folder_setup.h"

namespace vx::setup {
namespace {

// Turns echo off only while reading from a terminal and restores the saved settings afterwards, so
// piped input is read unchanged; the prompt goes to standard error, leaving standard output for
// the result line.
std::string ReadPassword() {
  std::string password;
  const bool terminal = ::isatty(STDIN_FILENO) == 1;
  termios saved{};
  if (terminal) {
    std::cerr << "password: " << std::flush;
    ::tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::getline(std::cin, password);
  if (terminal) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::cerr << "\n";
  }
  // Drops a carriage return left by CRLF input, so "abc\r" becomes "abc".
  if (!password.empty() && password.back() == '\r') password.pop_back();
  return password;
}

}  // namespace

// 1 to the column's length of characters, none of them a control
// character.
std::optional<std::string> RoleRefusal(const std::string& role) {
  const int limit = TextColumnLimit("system_password", "角色策略");
  const QString text = QString::fromUtf8(role.data(), static_cast<qsizetype>(role.size()));
  // The role counts as valid UTF-8 only if a round trip through QString gives back the same bytes.
  bool plain = !role.empty() && text.toUtf8() == QByteArray(role.data(), static_cast<qsizetype>(role.size()));
  int characters = 0;
  for (unsigned char c : role) {
    // Bytes below 0x20 and DEL are refused, while bytes of 0x80 and above pass.
    plain = plain && c >= 0x20 && c != 0x7F;
    // Continuation bytes look like 10xxxxxx and are not counted, so "管理" is six bytes but two
    // characters.
    if ((c & 0xC0) != 0x80) ++characters;  // the first byte of each character
  }
  // A limit of zero is taken as no length limit.
  if (plain && (limit == 0 || characters <= limit)) return std::nullopt;
  return "a role must be UTF-8 of 1 to " + std::to_string(limit) + " characters without control characters";
}

bool IsLoginForAccount(const std::string& login) {
  // The login must also be expressible in CP936.
  return IsAcceptableNewLogin(login) && Utf8ToCp936(login).has_value();
}

std::optional<bool> HasAccount(const char* command, DatabaseRef& db, const std::string& login,
                               std::string* stored) {
  QueryResult rows = RunQuery(db, "select [登陆名] from system_password where [登陆名]=" + Quote(login), 1);
  // Not read, for whatever reason, is no answer.
  if (rows.unreachable() || !rows.ok()) {
    std::cerr << "vxsetup " << command << ": " << rows.message() << "\n";
    return std::nullopt;
  }
  if (rows.atEnd()) return false;
  // A database that compares logins without regard to case finds one
  // spelled otherwise.
  if (stored) *stored = rows.text(size_t{0});
  return true;
}

int RunAddUser(const CommandArgs& args) {
  if (args.positional.size() != 3) return 2;
  const std::string& dir = args.positional[0];
  const std::string& login = args.positional[1];
  const std::string& role = args.positional[2];
  if (!IsLoginForAccount(login)) {
    std::cerr << "vxsetup add-user: " << kLoginRule << "\n";
    return 1;
  }
  if (const std::optional<std::string> refusal = RoleRefusal(role)) {
    std::cerr << "vxsetup add-user: " << *refusal << "\n";
    return 1;
  }
  // The folder is taken before the password is asked for.
  ScopedProgramFolder folder(dir);
  FolderLock lock;
  if (!TakeDatabaseFolder("add-user", lock, dir)) return 1;
  WipedText password(ReadPassword());
  // An empty line or end of input both count as no password.
  if (password.text.empty()) {
    std::cerr << "vxsetup add-user: no password on standard input\n";
    return 1;
  }
  const std::optional<std::string> hash = HashPassword(password.text);
  if (!hash) {
    std::cerr << "vxsetup add-user: the password cannot be hashed\n";
    return 1;
  }

  DatabaseRef db;
  if (!Connect(db, "add-user")) return 1;
  const std::optional<bool> exists = HasAccount("add-user", db, login);
  // HasAccount has already printed the reason.
  if (!exists) return 1;
  if (*exists) {
    std::cerr << "vxsetup add-user: the account " << login << " exists already\n";
    return 1;
  }
  // A new account is stored with the status '正常', and every value is passed through Quote.
  const ExecResult inserted = RunStatement(
      db, "insert into system_password ([登陆名],[角色策略],[帐号状态],[密码散列]) values (" +
              Quote(login) + "," + Quote(role) + ",'正常'," + Quote(*hash) + ")");
  if (!inserted.ok) {
    std::cerr << "vxsetup add-user: " << inserted.message << "\n";
    return 1;
  }
  std::cout << "account added: " << login << " (" << role << ")\n";
  return 0;
}

}  // namespace vx::setup
