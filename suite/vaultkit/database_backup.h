#pragma once
// Backing up the embedded database: a consistent copy of the open SQLite
// database, made by the database itself, into the program folder's
// data/backup. Server databases are backed up on the server with the server's
// own tools; this module does not pretend to.
#include <string>
#include <vector>

#include "platform/odbc/database_ref.h"

namespace vx {

struct BackupResult {
  bool ok = false;
  std::string file;     // the backup written (full path)
  std::string message;  // why it failed
};

// True when `db` is an open SQLite connection.
bool IsEmbeddedDatabase(const DatabaseRef& db);

// The folder the backups go to: <folder>/data/backup.
std::string BackupFolder(const std::string& programFolder);

// Writes a copy of the database of `db` to <folder>/data/backup/vx-<stamp>.db
// (stamp: yyyyMMdd-hhmmss of `stamp`, with "-2", "-3" ... when taken). Only
// for SQLite; a server connection gives a failure that says so.
BackupResult BackupEmbeddedDatabase(DatabaseRef& db, const std::string& programFolder,
                                    const std::string& stamp);

// The backups in the folder, newest name first.
std::vector<std::string> ListBackups(const std::string& programFolder);

}  // namespace vx
