// Commands on the data files of a program folder: the text cipher, showing a
// protected file, and writing the signed-in user's file (for an account of
// the folder's database).
#include <filesystem>
#include <iostream>

#include "platform/datafile/protected_value_file.h"
#include "platform/datafile/record_table.h"
#include "platform/os/program_folder.h"
#include "shared/settings.h"
#include "shared/text_cipher.h"
#include "tools/vxsetup/commands.h"
#include "tools/vxsetup/demo_identity.h"
#include "tools/vxsetup/folder_lock.h"
#include "tools/vxsetup/program_folder_setup.h"

namespace fs = std::filesystem;

namespace vx::setup {
namespace {

// Takes --dir as the program folder; false with a message when it is none,
// rather than going on with another folder's (or the built-in) secrets.
bool UseDirOption(const CommandArgs& args, const char* command) {
  if (!args.options.count("dir")) return true;
  const std::string dir = args.option("dir");
  std::error_code ec;
  if (!fs::is_directory(dir + "/lib", ec)) {
    std::cerr << "vxsetup " << command << ": " << dir << " is not a program folder (no lib/)\n";
    return false;
  }
  SetProgramFolder(dir);
  return true;
}

// The cipher key: --key, else the setting of --dir's sysset.ini, else the
// setting of the folder vxsetup runs from (its default when there is none).
std::optional<std::string> CipherKey(const CommandArgs& args, const char* command) {
  if (args.options.count("key")) return args.option("key");
  if (!UseDirOption(args, command)) return std::nullopt;
  return LoadSecuritySettings().cipherKey;
}

std::string Describe(const DataValue& v) {
  if (v.kind != DataValue::Bytes) return v.data;
  std::string out = "<";
  out += std::to_string(v.data.size());
  out += " bytes>";
  return out;
}

const char* StatusText(DataFileStatus s) {
  switch (s) {
    case DataFileStatus::OpenFailed: return "cannot be opened";
    case DataFileStatus::ReadFailed: return "cannot be read (wrong password or damaged)";
    default: return "cannot be read";
  }
}

}  // namespace

int RunEncrypt(const CommandArgs& args) {
  if (args.positional.size() != 1) return 2;
  const std::optional<std::string> key = CipherKey(args, "encrypt");
  if (!key) return 1;
  std::optional<std::string> cipher = EncryptText(args.positional[0], *key);
  if (!cipher) {
    std::cerr << "vxsetup encrypt: the text or the key holds a character that code page 936 cannot write\n";
    return 1;
  }
  std::cout << *cipher << "\n";
  return 0;
}

int RunDecrypt(const CommandArgs& args) {
  if (args.positional.size() != 1) return 2;
  std::string cipher = args.positional[0];
  const std::optional<std::string> key = CipherKey(args, "decrypt");
  if (!key) return 1;
  std::cout << DecryptText(cipher, *key) << "\n";
  return 0;
}

int RunShow(const CommandArgs& args) {
  if (args.positional.size() != 1) return 2;
  const std::string path = args.positional[0];
  // The password: --password, else the setting of the program folder the
  // file lies in (its lib/ folder's parent, or --dir).
  std::string password;
  if (args.options.count("password")) {
    password = args.option("password");
  } else {
    const fs::path folder = fs::absolute(path).parent_path();
    if (args.options.count("dir")) {
      if (!UseDirOption(args, "show")) return 1;
    } else if (folder.filename() == "lib")
      SetProgramFolder(folder.parent_path().string());
    password = LoadSecuritySettings().datafilePassword;
  }

  std::vector<DataValue> values;
  DataFileStatus status = ReadAnyProtectedValues(path, password, values);
  if (status == DataFileStatus::Ok) {
    for (const DataValue& v : values) std::cout << Describe(v) << "\n";
    return 0;
  }
  // A record table (error log, module list, picture cache): a line of field
  // names, then one line per record, values separated by tabs.
  RecordTableContent table;
  if (ReadRecordTable(path, std::nullopt, table) == DataFileStatus::Ok ||
      ReadRecordTable(path, password, table) == DataFileStatus::Ok) {
    for (size_t i = 0; i < table.fields.size(); ++i) std::cout << (i ? "\t" : "") << table.fields[i].name;
    std::cout << "\n";
    for (const Record& r : table.records) {
      for (size_t i = 0; i < r.size(); ++i) std::cout << (i ? "\t" : "") << Describe(r[i]);
      std::cout << "\n";
    }
    return 0;
  }
  std::cerr << "vxsetup show: " << path << " " << StatusText(status) << "\n";
  return 1;
}

int RunSetUser(const CommandArgs& args) {
  if (args.positional.size() < 2 || args.positional.size() > 3) return 2;
  const std::string dir = args.positional[0];
  const std::string login = args.positional[1];
  const std::string role = args.positional.size() == 3 ? args.positional[2] : std::string();
  if (!IsLoginForAccount(login)) {
    std::cerr << "vxsetup set-user: " << kLoginRule << "\n";
    return 1;
  }
  // The role of an account, as add-user takes it (none given: none).
  if (const std::optional<std::string> refusal = role.empty() ? std::nullopt : RoleRefusal(role)) {
    std::cerr << "vxsetup set-user: " << *refusal << "\n";
    return 1;
  }
  ScopedProgramFolder folder(dir);
  FolderLock lock;
  if (!TakeDatabaseFolder("set-user", lock, dir)) return 1;
  // Only a login of an account signs in.
  DatabaseRef db;
  if (!Connect(db, "set-user")) return 1;
  std::string stored;
  const std::optional<bool> exists = HasAccount("set-user", db, login, &stored);
  if (!exists) return 1;
  if (!*exists) {
    std::cerr << "vxsetup set-user: there is no account " << login << " in the database of " << dir
              << " (add-user makes one)\n";
    return 1;
  }
  const WipedText secret(std::move(LoadSecuritySettings().datafilePassword));
  const std::vector<DataValue> values = {{DataValue::Text, kDemoPlatformLabel},
                                         {DataValue::Text, ""},
                                         {DataValue::Text, stored},
                                         {DataValue::Text, role},
                                         {DataValue::Text, ""}};
  if (WriteProtectedValues(ProgramPath("lib/userinfo.dat"), secret.text, values, false) != DataFileStatus::Ok) {
    std::cerr << "vxsetup set-user: cannot write " << ProgramPath("lib/userinfo.dat") << "\n";
    return 1;
  }
  return 0;
}

}  // namespace vx::setup
