#pragma once
// Password-protected value files: one record, an ordered sequence of typed
// values (texts and byte sets), read and written whole.
//
// Layout: "VXPV", format version, key profile, 16-byte salt, 24-byte nonce,
// then the values sealed with XChaCha20-Poly1305 (the header is authenticated
// too). The key comes from the folder's secret and the file's own salt, as
// the profile says (file_key.h). `password` is the folder's secret as its
// setting holds it: a random key or a password.
#include <string>
#include <vector>

#include "platform/datafile/data_value.h"

namespace vx {

// Reads every value. The file must exist (OpenFailed otherwise). A wrong
// password, a damaged file, or values whose count or kinds differ from
// `expected` give ReadFailed. The file is opened read-only. What was read is
// remembered (main thread only) and read again only when the file changed.
DataFileStatus ReadProtectedValues(const std::string& path, const std::string& password,
                                   const std::vector<DataValue::Kind>& expected,
                                   std::vector<DataValue>& out);

// Reads every value whatever their count and kinds (operator tools that show
// a file's content).
DataFileStatus ReadAnyProtectedValues(const std::string& path, const std::string& password,
                                      std::vector<DataValue>& out);

// Replaces the file's values: writes a temporary file beside it and renames it
// over the old one (keeping the old file's permissions). A file that holds
// these very values already, sealed as this secret seals new files, is not
// written at all; one sealed the earlier way is written anew. With mustExist
// (every caller of the system) a missing file gives OpenFailed and nothing is
// created; installers pass false. A failure leaves the old file as it was:
// PrepareFailed when no temporary file could be made, WriteFailed when writing
// or renaming it failed, or the secret is a malformed key.
DataFileStatus WriteProtectedValues(const std::string& path, const std::string& password,
                                    const std::vector<DataValue>& values, bool mustExist = true);

}  // namespace vx
