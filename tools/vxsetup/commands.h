#pragma once
// The commands of vxsetup, one group per cmd_*.cpp file. Each returns the
// process exit code (0 done, 1 failed, 2 wrong usage) and writes its own
// messages.
#include <optional>
#include <string>

#include "platform/odbc/database_ref.h"
#include "tools/vxsetup/command_args.h"

namespace vx::setup {

// What add-user and set-user say of a login they refuse (243 is
// kMaxLoginBytes).
inline constexpr char kLoginRule[] =
    "a login must be UTF-8 of at most 243 bytes that code page 936 can write, without blanks at either "
    "end, and may not be \".\" or \"..\" nor hold \"/\", \"\\\" or control characters";

// A login an account may be made with and signed in under: one that
// IsAcceptableNewLogin takes and that code page 936 can write (the
// message-server sign-on carries it in that code page). cmd_add_user.cpp
bool IsLoginForAccount(const std::string& login);

// Why a role is refused (nullopt: it is not): one stored in a text column
// and compared with the role names of the module rules. cmd_add_user.cpp
std::optional<std::string> RoleRefusal(const std::string& role);

class FolderLock;

// Takes the program folder `dir` for `command`, which works on its
// database: `dir` must hold lib/, no program may be running from it nor
// another vxsetup command working on it (what one cut short left is ended),
// its data-file secret must seal, and its lib/Connect.dat must open (the
// connection would end the program with the desktop's message otherwise).
// False with the reason written. The caller has made `dir` the program
// folder. cmd_database.cpp
bool TakeDatabaseFolder(const char* command, FolderLock& lock, const std::string& dir);

// Connects `db` to the database of the folder TakeDatabaseFolder took; false
// with the reason written. cmd_database.cpp
bool Connect(DatabaseRef& db, const char* command);

// Whether `login` has an account in the database `db` (its login as stored
// to `stored` when given: the database's comparison may ignore case);
// nullopt, with the reason written, when the accounts cannot be read.
// cmd_add_user.cpp
std::optional<bool> HasAccount(const char* command, DatabaseRef& db, const std::string& login,
                               std::string* stored = nullptr);

// cmd_init.cpp
int RunInit(const CommandArgs& args);

// cmd_files.cpp
int RunEncrypt(const CommandArgs& args);
int RunDecrypt(const CommandArgs& args);
int RunShow(const CommandArgs& args);
int RunSetUser(const CommandArgs& args);

// cmd_database.cpp
int RunSchema(const CommandArgs& args);
int RunSql(const CommandArgs& args);

// cmd_reseal.cpp
int RunReseal(const CommandArgs& args);

}  // namespace vx::setup
