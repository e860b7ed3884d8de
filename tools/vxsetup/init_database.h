#pragma once
// The database part of a new program folder.
#include <string>
#include <vector>

#include "platform/odbc/database_ref.h"
#include "tools/vxsetup/program_folder_setup.h"

namespace vx::setup {

// True for a database on a server (PostgreSQL, MariaDB): SetUpDatabase works
// on it where it is, before the folder's files are put in place.
bool IsServerEngine(const FolderSetupOptions& options);

// True when SetUpDatabase works on the database where it is: a server's, or
// the embedded database `dir` has already (with its rows, which it keeps).
bool SetsUpDatabaseInPlace(const FolderSetupOptions& options, const std::string& dir);

// Files (relative to the folder `dir`) that SetUpDatabase makes, so that an
// existing one stops the set-up before anything is written.
std::vector<std::string> DatabaseSetupFiles(const FolderSetupOptions& options, const std::string& dir);

// Files (relative to the folder `dir`) that go when the set-up puts a new
// embedded database in place: the journal files left without their
// database, which would otherwise be taken for the new one's.
std::vector<std::string> DatabaseReplacedFiles(const FolderSetupOptions& options, const std::string& dir);

// Checks the database options before anything is written: an engine and a
// kind the system knows and that agree, a port from 1 to 65535, no server
// settings for the embedded database, no ";", "{" or "}" in a value that goes
// into a connection string (nor in the folder's path when the embedded
// database's string holds it), every value writable in code page 936; every
// database but a new embedded one is connected to the way the system
// connects. Runs with the new folder as program folder. False with a message
// in `error`.
bool CheckDatabaseSetup(const FolderSetupOptions& options, const std::string& dir, std::string& error);

// Writes `staged`/lib/Connect.dat, for the folder `dir`, from the options,
// and makes the tables that are missing (and with options.demo loads the
// demo data into empty tables): a new embedded database is made as
// `staged`/data/his.db, readable by its owner only; the one `dir` has, and
// a server's, are worked on where they are (the embedded one is made
// readable by its owner only, and left as it was when this fails). Runs
// with the staged folder as program folder. False with a message in
// `error`.
bool SetUpDatabase(const FolderSetupOptions& options, const std::string& dir, const std::string& staged,
                   std::string& error);

// Loads the demo data and the demo button pictures, all or nothing. Refused
// before the first statement when a table the demo fills holds rows already.
// `statements` gets the number of statements of the demo script.
bool LoadDemoData(DatabaseRef& db, std::string& error, size_t* statements = nullptr);

}  // namespace vx::setup
