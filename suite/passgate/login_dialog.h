#pragma once
// The login dialog: login name and password, checked against the database
// until the user gets them right or gives up.
#include <string>

class QWidget;

namespace vx {
struct DatabaseRef;

struct SignedInUser {
  std::string login;
  std::string role;
};

enum class LoginDialogEnd {
  SignedIn,        // `user` is filled
  Cancelled,       // the user gave up
  DatabaseFailed,  // the accounts could not be read: no try can succeed
};

// Wrong entries are reported in the dialog, which then waits for another
// try; it ends when an account is accepted, on cancel, and when the
// accounts cannot be read.
LoginDialogEnd RunLoginDialog(DatabaseRef& db, QWidget* parent, SignedInUser& user);

}  // namespace vx
