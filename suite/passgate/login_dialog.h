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

// True with `user` filled when an account was accepted; false on cancel.
// Wrong entries are reported in the dialog, which then waits for another try.
bool RunLoginDialog(DatabaseRef& db, QWidget* parent, SignedInUser& user);

}  // namespace vx
