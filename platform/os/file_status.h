#pragma once
// What an access to one of the system's local files reports.
namespace vx {

enum class DataFileStatus {
  Ok,
  OpenFailed,     // missing, or cannot be opened at all
  ReadFailed,     // wrong password, damaged, or not the values asked for
  WriteFailed,    // the new content could not be written; the old file is kept
  PrepareFailed,  // no temporary file could be made beside the old one; it is kept
  AlreadyExists,  // creating a file that is already there (and not asked to replace it)
};

}  // namespace vx
