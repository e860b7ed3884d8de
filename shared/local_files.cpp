/*
 * Reads the protected data files under lib/ with the data-file password from the security
 * settings, checks each against its list of expected value kinds, and copies the values by
 * position into the caller's structs. Every failure goes through FailLocalFile, which shows
 * LocalFileMessage's text for a short code and ends the program, so a reader that returns always
 * has its full value list. The connection file holds enciphered values. ReadConnectionFile
 * deciphers all seven with the cipher key, while WriteConnectionFile first reads the raw values so
 * that omitted ones go back unchanged. The two Init functions fill the shared Module() values from
 * the system information file.
 */
#include "shared/local_files.h"

#include <vector>

#include "platform/os/end_program.h"
#include "platform/os/program_folder.h"
#include "shared/messages.h"
#include "shared/module_values.h"
#include "shared/settings.h"
#include "shared/text_cipher.h"

namespace vx {
namespace {

constexpr DataValue::Kind T = DataValue::Text;
constexpr DataValue::Kind B = DataValue::Bytes;

const char kSystemInfoPath[] = "lib/systeminfo.dat";
const char kUserInfoPath[] = "lib/userinfo.dat";
const char kConnectionPath[] = "lib/Connect.dat";
const char kImageSetPath[] = "lib/images.dat";

// Expected kind of each stored value, by position. The readers index v by these positions, so each
// list's length must match the indices used: 12 entries here for v[0] to v[11], and 7 for the
// connection file.
const std::vector<DataValue::Kind> kSystemInfoKinds = {T, T, B, T, T, T, T, T, B, T, T, B};
const std::vector<DataValue::Kind> kUserInfoKinds = {T, T, T, T, T};
const std::vector<DataValue::Kind> kConnectionKinds = {T, T, T, T, T, T, T};
const std::vector<DataValue::Kind> kImageSetKinds = {B, B, B};

// Reads one of the files under lib/ or ends the program with its code.
std::vector<DataValue> ReadOrFail(const char* relative, const std::vector<DataValue::Kind>& kinds,
                                  const char* openCode, const char* readCode) {
  std::vector<DataValue> values;
  DataFileStatus status = ReadProtectedValues(
      ProgramPath(relative), LoadSecuritySettings().datafilePassword, kinds, values);
  // OpenFailed is tested first so it gets its own code. FailLocalFile does not return, so the next
  // test only sees other statuses, and each of them, whatever it is, gets the read code.
  if (status == DataFileStatus::OpenFailed) FailLocalFile(openCode);
  if (status != DataFileStatus::Ok) FailLocalFile(readCode);
  return values;
}

}  // namespace

// Example: "CONNO" gives kFileSystem plus "错误代码：CONNO". "CONND-CONNECT" is shown under kFileSystem
// as code CONND. "CONND" and "CONNW" get kKeyFile with the code appended directly. Any other code,
// such as "USERR", gets kKeyFile plus "错误代码：USERR".
std::string LocalFileMessage(const std::string& code) {
  static const char kKeyFile[] = "系统关键文件错误，请与技术人员联系！";
  static const char kFileSystem[] = "文件系统错误，请关闭后运行！";
  if (code == "CONNO" || code == "CONNR") return std::string(kFileSystem) + "错误代码：" + code;
  if (code == "CONND-CONNECT") return std::string(kFileSystem) + "错误代码：CONND";
  // The writer's two codes stand without "错误代码：".
  if (code == "CONND" || code == "CONNW") return std::string(kKeyFile) + code;
  return std::string(kKeyFile) + "错误代码：" + code;
}

void FailLocalFile(const std::string& code) {
  ShowMessage(LocalFileMessage(code), 2);
  EndProgram(kExitError);
}

std::string ResolveProgramSetName(const std::string& stored, const std::string& programFileName) {
  if (!stored.empty()) return stored;
  // Example: "vx.app.exe" has its last dot at index 6 and gives "vx.app", while "vx" without a dot
  // stays whole. A non-empty stored name is used as it is.
  size_t dot = programFileName.rfind('.');
  return dot == std::string::npos ? programFileName : programFileName.substr(0, dot);
}

std::string ReadSystemInfoFile(SystemInfoValues* out) {
  std::vector<DataValue> v = ReadOrFail(kSystemInfoPath, kSystemInfoKinds, "SYSTEMO", "SYSTEMR");
  // v[2], v[8] and v[11] are the byte values in kSystemInfoKinds. With a null out only the first
  // value is taken, which is how InitMessageCaption uses it.
  if (out) {
    out->systemName = v[0].data;
    out->systemSubtitle = v[1].data;
    out->logoPicture = v[2].data;
    for (int i = 0; i < 5; ++i) out->texts4to8[i] = v[3 + i].data;
    out->bannerPicture = v[8].data;
    out->text10 = v[9].data;
    out->programSetName = ResolveProgramSetName(v[10].data, ProgramFileName());
    out->bytes12 = v[11].data;
  }
  return v[0].data;
}

std::string ReadUserInfoFile(UserInfoValues* out) {
  std::vector<DataValue> v = ReadOrFail(kUserInfoPath, kUserInfoKinds, "USERO", "USERR");
  if (out) {
    out->platformLabel = v[0].data;
    out->value2 = v[1].data;
    out->loginName = v[2].data;
    out->roleName = v[3].data;
    out->value5 = v[4].data;
  }
  return v[2].data;
}

// Unlike ReadOrFail, this leaves the failure decision to the caller. It fills enciphered only on
// Ok, so on any other status the array keeps whatever the caller put in it.
DataFileStatus ReadConnectionValuesRaw(std::string (&enciphered)[7]) {
  std::vector<DataValue> v;
  DataFileStatus status = ReadProtectedValues(
      ProgramPath(kConnectionPath), LoadSecuritySettings().datafilePassword, kConnectionKinds, v);
  if (status == DataFileStatus::Ok)
    for (int i = 0; i < 7; ++i) enciphered[i] = v[i].data;
  return status;
}

std::string ReadConnectionFile(ConnectionSettings* out) {
  std::string raw[7];
  DataFileStatus status = ReadConnectionValuesRaw(raw);
  if (status == DataFileStatus::OpenFailed) FailLocalFile("CONNO");
  if (status != DataFileStatus::Ok) FailLocalFile("CONNR");
  // All seven values are deciphered with the same key before any is copied out. The returned value
  // is the deciphered server.
  const std::string key = LoadSecuritySettings().cipherKey;
  std::string plain[7];
  for (int i = 0; i < 7; ++i) plain[i] = DecryptText(raw[i], key);
  if (out) {
    out->lastConnectionString = plain[0];
    out->server = plain[1];
    out->database = plain[2];
    out->user = plain[3];
    out->password = plain[4];
    out->port = plain[5];
    out->kind = plain[6];
  }
  return plain[1];
}

void ReadImageSetFile(ImageSetValues& out) {
  std::vector<DataValue> v = ReadOrFail(kImageSetPath, kImageSetKinds, "IMAGEO", "IMAGER");
  out.picture1 = v[0].data;
  out.picture2 = v[1].data;
  out.picture3 = v[2].data;
}

void WriteConnectionFile(const std::optional<std::string>& v1, const std::optional<std::string>& v2,
                         const std::optional<std::string>& v3, const std::optional<std::string>& v4,
                         const std::optional<std::string>& v5, const std::optional<std::string>& v6,
                         const std::optional<std::string>& v7) {
  // The raw values are read first so that an omitted argument is written back still enciphered,
  // with no decipher and encipher round trip. A file that cannot be read ends the program before
  // anything is written.
  std::string stored[7];
  DataFileStatus status = ReadConnectionValuesRaw(stored);
  if (status == DataFileStatus::OpenFailed) FailLocalFile("CONNO");
  if (status != DataFileStatus::Ok) FailLocalFile("CONNR");

  const SecuritySettings security = LoadSecuritySettings();
  // Pointers let the loop treat v1 to v7 by position, so given[i] lines up with stored[i] and
  // values[i].
  const std::optional<std::string>* given[7] = {&v1, &v2, &v3, &v4, &v5, &v6, &v7};
  std::vector<DataValue> values(7);
  for (int i = 0; i < 7; ++i) {
    values[i].kind = DataValue::Text;
    if (!given[i]->has_value()) {
      values[i].data = stored[i];
      continue;
    }
    // A text the cipher cannot take is not written at all: the old file stays.
    std::optional<std::string> enciphered = EncryptText(**given[i], security.cipherKey);
    if (!enciphered) FailLocalFile("CONNW");
    values[i].data = *enciphered;
  }

  // The new content goes to a file beside the old one, which is renamed over
  // it: a failure at any step leaves the stored settings whole.
  status = WriteProtectedValues(ProgramPath(kConnectionPath), security.datafilePassword, values, true);
  // Each failing case ends the program through FailLocalFile, which does not return, so no case
  // runs into the next. OpenFailed gives CONNO, PrepareFailed gives CONND, and any other status
  // gives CONNW.
  switch (status) {
    case DataFileStatus::Ok: return;
    case DataFileStatus::OpenFailed: FailLocalFile("CONNO");
    case DataFileStatus::PrepareFailed: FailLocalFile("CONND");
    default: FailLocalFile("CONNW");
  }
}

// Only the returned first value is used: it becomes the title of plain message boxes.
void InitMessageCaption() { Module().messageCaption = ReadSystemInfoFile(); }

// Reads the whole system file again. The program-set name is already resolved, falling back to the
// running program's file name when the stored one is empty.
void InitProgramIdentity() {
  SystemInfoValues values;
  ReadSystemInfoFile(&values);
  Module().programSetName = values.programSetName;
  Module().systemDisplayName = values.systemName;
}

}  // namespace vx
