#pragma once
// The protected files under lib/: system information, user information,
// connection settings and the picture set. Every reader ends the program with
// the file's coded message when the file cannot be opened or read.
#include <optional>
#include <string>
#include <vector>

#include "platform/datafile/protected_value_file.h"

namespace vx {

struct SystemInfoValues {
  std::string systemName;      // 1: the system display name
  std::string systemSubtitle;  // 2
  std::string logoPicture;     // 3 (bytes)
  std::string texts4to8[5];    // 4-8, unused
  std::string bannerPicture;   // 9 (bytes)
  std::string text10;          // 10, unused
  std::string programSetName;  // 11, resolved: empty gives the program's file name before its last "."
  std::string bytes12;         // 12 (bytes), unused
};

struct UserInfoValues {
  std::string platformLabel;  // 1
  std::string value2;         // 2
  std::string loginName;      // 3
  std::string roleName;       // 4
  std::string value5;         // 5
};

struct ConnectionSettings {  // plain (deciphered) values of lib/Connect.dat
  std::string lastConnectionString;  // 1
  std::string server;                // 2
  std::string database;              // 3
  std::string user;                  // 4
  std::string password;              // 5
  std::string port;                  // 6
  std::string kind;                  // 7, the database kind as decimal text
};

struct ImageSetValues {
  std::string picture1, picture2, picture3;  // byte sets; 3 is shown by the desktop
};

// Each returns the value named in its comment and fills `out` when given.
std::string ReadSystemInfoFile(SystemInfoValues* out = nullptr);      // value 1
std::string ReadUserInfoFile(UserInfoValues* out = nullptr);          // value 3
std::string ReadConnectionFile(ConnectionSettings* out = nullptr);    // value 2
void ReadImageSetFile(ImageSetValues& out);

// A given value replaces the stored one (enciphered); an omitted one is kept
// byte for byte.
void WriteConnectionFile(const std::optional<std::string>& v1,
                         const std::optional<std::string>& v2 = std::nullopt,
                         const std::optional<std::string>& v3 = std::nullopt,
                         const std::optional<std::string>& v4 = std::nullopt,
                         const std::optional<std::string>& v5 = std::nullopt,
                         const std::optional<std::string>& v6 = std::nullopt,
                         const std::optional<std::string>& v7 = std::nullopt);

// Reads the seven stored values of lib/Connect.dat still enciphered, for the
// connection's own read steps; status as the data file reports it.
DataFileStatus ReadConnectionValuesRaw(std::string (&enciphered)[7]);

// Shows the coded message ("SYSTEMO" ... "IMAGER", "CONND" of the connection
// read: "CONND-CONNECT") as an error box and ends the program with code 1.
[[noreturn]] void FailLocalFile(const std::string& code);

// The message text of a failure code as FailLocalFile shows it.
std::string LocalFileMessage(const std::string& code);

// Value 11 as the readers deliver it: the stored name, or when that is empty
// the program's file name cut before its last "." (a name without "." whole).
std::string ResolveProgramSetName(const std::string& stored, const std::string& programFileName);

// Module initialisers run at start-up (and on the first call after every load
// of a module library).
void InitMessageCaption();
void InitProgramIdentity();

}  // namespace vx
