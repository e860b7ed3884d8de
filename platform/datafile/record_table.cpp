#include "platform/datafile/record_table.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/datafile/file_key.h"
#include "platform/datafile/value_codec.h"
#include "platform/os/file_access.h"

namespace vx {
namespace {

using namespace datafile;

constexpr char kMagic[4] = {'V', 'X', 'R', 'T'};
constexpr uint8_t kVersion = 1;
constexpr uint8_t kFlagProtected = 1;
constexpr size_t kCheckSize = 16;       // check sum of a table without password
constexpr size_t kFrameHeadSize = 8;    // length, inverted length
constexpr size_t kMaxFields = 1024;

struct Header {
  std::string bytes;  // the whole header, check included: bound into every record
  size_t end = 0;
  std::vector<RecordField> fields;
  uint8_t profile = 0;         // protected tables: how their key is made
  std::optional<FileKey> key;  // protected tables
};

std::string CheckSum(const std::string& data) {
  std::string out(kCheckSize, '\0');
  crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), out.size(),
                     reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
  return out;
}

std::string IndexBytes(uint64_t index) {
  std::string out;
  PutU64(out, index);
  return out;
}

// The header of a new table, with the key that its records are sealed with
// (its own random salt, and the profile the secret seals new files with).
std::optional<Header> NewHeader(const std::vector<RecordField>& fields, const TablePassword& password) {
  if (fields.size() > kMaxFields) return std::nullopt;
  Header h;
  std::string prefix(kMagic, sizeof kMagic);
  prefix.push_back(static_cast<char>(kVersion));
  prefix.push_back(static_cast<char>(password ? kFlagProtected : 0));
  if (password) {
    const FolderSecret secret(*password);
    const std::optional<uint8_t> profile = secret.profileForNewFiles();
    if (!profile) return std::nullopt;
    const std::string salt = RandomBytes(kSaltSize);
    h.profile = *profile;
    h.key = secret.fileKey(*profile, salt);
    if (!h.key) return std::nullopt;
    prefix.push_back(static_cast<char>(*profile));
    prefix += salt;
  }
  PutU16(prefix, static_cast<uint16_t>(fields.size()));
  for (const RecordField& f : fields) {
    if (f.name.size() > 0xFFFF) return std::nullopt;
    prefix.push_back(f.kind == DataValue::Bytes ? 1 : 0);
    PutU32(prefix, f.width);
    PutU16(prefix, static_cast<uint16_t>(f.name.size()));
    prefix += f.name;
  }
  h.bytes = prefix + (h.key ? Seal(*h.key, std::string(), prefix) : CheckSum(prefix));
  h.end = h.bytes.size();
  h.fields = fields;
  return h;
}

// True when the table is sealed as the secret seals new tables (a table
// without password always is): a table sealed the earlier way is written
// anew, whole, at its next change.
bool SealedAsNew(const Header& h, const TablePassword& password) {
  return !password || FolderSecret(*password).profileForNewFiles() == h.profile;
}

// Reads and checks the header; the table's protection must be the one asked for.
DataFileStatus ParseHeader(std::string_view file, const TablePassword& password, Header& h) {
  if (file.size() < sizeof kMagic + 2 || file.substr(0, sizeof kMagic) != std::string_view(kMagic, 4) ||
      static_cast<uint8_t>(file[4]) != kVersion)
    return DataFileStatus::ReadFailed;
  const uint8_t flags = static_cast<uint8_t>(file[5]);
  if (flags & ~kFlagProtected) return DataFileStatus::ReadFailed;
  const bool isProtected = flags & kFlagProtected;
  if (isProtected != password.has_value()) return DataFileStatus::ReadFailed;

  size_t pos = sizeof kMagic + 2;
  if (isProtected) {
    std::string profile, salt;
    if (!GetBytes(file, pos, 1, profile) || !GetBytes(file, pos, kSaltSize, salt))
      return DataFileStatus::ReadFailed;
    h.profile = static_cast<uint8_t>(profile[0]);
    h.key = FolderSecret(*password).fileKey(h.profile, salt);
    if (!h.key) return DataFileStatus::ReadFailed;
  }
  uint16_t count = 0;
  if (!GetU16(file, pos, count) || count > kMaxFields) return DataFileStatus::ReadFailed;
  h.fields.clear();
  for (uint16_t i = 0; i < count; ++i) {
    std::string kind;
    RecordField f;
    uint16_t nameLen = 0;
    if (!GetBytes(file, pos, 1, kind) || static_cast<uint8_t>(kind[0]) > 1 ||
        !GetU32(file, pos, f.width) || !GetU16(file, pos, nameLen) ||
        !GetBytes(file, pos, nameLen, f.name))
      return DataFileStatus::ReadFailed;
    f.kind = kind[0] == 1 ? DataValue::Bytes : DataValue::Text;
    h.fields.push_back(std::move(f));
  }
  const std::string prefix(file.substr(0, pos));
  std::string check, ignored;
  if (h.key) {
    if (!GetBytes(file, pos, kNonceSize + kTagSize, check) || !Open(*h.key, check, prefix, ignored))
      return DataFileStatus::ReadFailed;
  } else {
    if (!GetBytes(file, pos, kCheckSize, check) || check != CheckSum(prefix))
      return DataFileStatus::ReadFailed;
  }
  h.bytes = prefix + check;
  h.end = pos;
  return DataFileStatus::Ok;
}

struct Frame {
  size_t offset;  // of the body
  size_t size;
};

// Walks the record frames after the header. `validEnd` is the end of the last
// whole frame; a frame cut short at the end of the file (an append that never
// finished) stops the walk. A frame whose length fails its own check is
// damage: false.
bool ScanFrames(std::string_view file, size_t start, std::vector<Frame>& frames, size_t& validEnd) {
  size_t pos = start;
  while (file.size() - pos >= kFrameHeadSize) {
    size_t p = pos;
    uint32_t len = 0, inverted = 0;
    GetU32(file, p, len);
    GetU32(file, p, inverted);
    if (inverted != ~len) return false;
    if (len > file.size() - p) break;
    frames.push_back({p, len});
    pos = p + len;
  }
  validEnd = pos;
  return true;
}

std::string EncodeFrame(const Header& h, uint64_t index, const Record& record) {
  std::string payload;
  PutValues(payload, record);
  std::string body = h.key ? Seal(*h.key, payload, h.bytes + IndexBytes(index))
                           : CheckSum(h.bytes + IndexBytes(index) + payload) + payload;
  std::string frame;
  PutU32(frame, static_cast<uint32_t>(body.size()));
  PutU32(frame, ~static_cast<uint32_t>(body.size()));
  return frame + body;
}

bool DecodeFrame(const Header& h, uint64_t index, std::string_view body, Record& record) {
  std::string payload;
  if (h.key) {
    if (!Open(*h.key, std::string(body), h.bytes + IndexBytes(index), payload)) return false;
  } else {
    if (body.size() < kCheckSize) return false;
    payload = std::string(body.substr(kCheckSize));
    if (CheckSum(h.bytes + IndexBytes(index) + payload) != body.substr(0, kCheckSize)) return false;
  }
  if (!GetValues(payload, h.fields.size(), record)) return false;
  for (size_t i = 0; i < record.size(); ++i)
    if (record[i].kind != h.fields[i].kind) return false;
  return true;
}

// The record as stored: kinds checked, texts cut to their field's width at a
// character boundary.
bool Conform(const Header& h, const Record& in, Record& out) {
  if (in.size() != h.fields.size()) return false;
  out = in;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i].kind != h.fields[i].kind) return false;
    const uint32_t width = h.fields[i].width;
    if (out[i].kind == DataValue::Text && width > 0 && out[i].data.size() > width) {
      size_t cut = width;
      while (cut > 0 && (static_cast<unsigned char>(out[i].data[cut]) & 0xC0) == 0x80) --cut;
      out[i].data.resize(cut);
    }
  }
  return true;
}

// Every whole record after the header; false when any is damaged.
bool DecodeRecords(std::string_view file, const Header& h, std::vector<Record>& records) {
  std::vector<Frame> frames;
  size_t validEnd = 0;
  if (!ScanFrames(file, h.end, frames, validEnd)) return false;
  records.assign(frames.size(), Record());
  for (size_t i = 0; i < frames.size(); ++i)
    if (!DecodeFrame(h, i, file.substr(frames[i].offset, frames[i].size), records[i])) return false;
  return true;
}

bool SameRecords(const std::vector<Record>& a, const std::vector<Record>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].size() != b[i].size()) return false;
    for (size_t j = 0; j < a[i].size(); ++j)
      if (a[i][j].kind != b[i][j].kind || a[i][j].data != b[i][j].data) return false;
  }
  return true;
}

bool SameFields(const std::vector<RecordField>& a, const std::vector<RecordField>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].kind != b[i].kind || a[i].width != b[i].width) return false;
  return true;
}

// The whole table: the header and the records, stored as they are given
// (conformed to the fields already).
std::string TableBytes(const Header& h, const std::vector<Record>& records) {
  std::string out = h.bytes;
  for (size_t i = 0; i < records.size(); ++i) out += EncodeFrame(h, i, records[i]);
  return out;
}

bool ReadFd(int fd, std::string& out) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || st.st_size < 0 ||
      static_cast<unsigned long long>(st.st_size) > kMaxDataFileSize)
    return false;
  std::string data(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  while (got < data.size()) {
    ssize_t n = pread(fd, data.data() + got, data.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  out = std::move(data);
  return true;
}

// Opens the table and holds its lock. A writer that renamed a new table over
// the path while we waited leaves us holding the old one, so the path is
// checked again after the lock is taken.
int OpenLocked(const std::string& path, int flags) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    int fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    while (flock(fd, LOCK_EX) != 0) {
      if (errno != EINTR) {
        close(fd);
        return -1;
      }
    }
    struct stat held {}, named {};
    if (fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && S_ISREG(held.st_mode) &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev)
      return fd;
    close(fd);
  }
  return -1;
}

// A table opened for a change: its lock is held, its bytes read and its
// header checked, until the object goes away.
struct LockedTable {
  int fd = -1;
  std::string file;
  Header header;

  LockedTable() = default;
  LockedTable(const LockedTable&) = delete;
  LockedTable& operator=(const LockedTable&) = delete;
  ~LockedTable() {
    if (fd >= 0) close(fd);
  }

  DataFileStatus open(const std::string& path, int flags, const TablePassword& password) {
    fd = OpenLocked(path, flags);
    if (fd < 0) return DataFileStatus::OpenFailed;
    if (!ReadFd(fd, file)) return DataFileStatus::ReadFailed;
    return ParseHeader(file, password, header);
  }
};

}  // namespace

DataFileStatus CreateRecordTable(const std::string& path, const std::vector<RecordField>& fields,
                                 const TablePassword& password, bool replace) {
  if (replace) {
    // An empty table of these fields, sealed as new tables are, is left as
    // it is.
    FileBytes file;
    Header old;
    std::vector<Record> records;
    if (ReadWholeFile(path, file) == DataFileStatus::Ok &&
        ParseHeader(file.bytes, password, old) == DataFileStatus::Ok && SealedAsNew(old, password) &&
        SameFields(old.fields, fields) && DecodeRecords(file.bytes, old, records) && records.empty())
      return DataFileStatus::Ok;
  }
  std::optional<Header> h = NewHeader(fields, password);
  if (!h) return DataFileStatus::WriteFailed;
  return replace ? ReplaceFile(path, h->bytes, false) : CreateFileExclusive(path, h->bytes);
}

DataFileStatus ReadRecordTable(const std::string& path, const TablePassword& password,
                               RecordTableContent& out) {
  FileBytes file;
  if (DataFileStatus s = ReadWholeFile(path, file); s != DataFileStatus::Ok) return s;
  Header h;
  if (DataFileStatus s = ParseHeader(file.bytes, password, h); s != DataFileStatus::Ok) return s;
  RecordTableContent content;
  if (!DecodeRecords(file.bytes, h, content.records)) return DataFileStatus::ReadFailed;
  content.fields = std::move(h.fields);
  out = std::move(content);
  return DataFileStatus::Ok;
}

DataFileStatus AppendRecord(const std::string& path, const TablePassword& password,
                            const Record& record) {
  LockedTable table;
  if (DataFileStatus s = table.open(path, O_RDWR, password); s != DataFileStatus::Ok) return s;
  const int fd = table.fd;
  const std::string& file = table.file;
  const Header& h = table.header;
  std::vector<Frame> frames;
  size_t validEnd = 0;
  if (!ScanFrames(file, h.end, frames, validEnd)) return DataFileStatus::ReadFailed;
  Record stored;
  if (!Conform(h, record, stored)) return DataFileStatus::WriteFailed;

  // A table sealed the earlier way is written anew, whole, with the record.
  if (!SealedAsNew(h, password)) {
    std::vector<Record> records;
    if (!DecodeRecords(file, h, records)) return DataFileStatus::ReadFailed;
    std::optional<Header> fresh = NewHeader(h.fields, password);
    if (!fresh) return DataFileStatus::WriteFailed;
    records.push_back(std::move(stored));
    return ReplaceFile(path, TableBytes(*fresh, records), true);
  }

  const std::string frame = EncodeFrame(h, frames.size(), stored);
  // Drop the remains of an append that never finished, then write the new
  // frame after the last whole one; on any failure cut back to where we began.
  if (validEnd < file.size() && ftruncate(fd, static_cast<off_t>(validEnd)) != 0)
    return DataFileStatus::WriteFailed;
  size_t done = 0;
  while (done < frame.size()) {
    ssize_t n = pwrite(fd, frame.data() + done, frame.size() - done,
                       static_cast<off_t>(validEnd + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (done < frame.size() || fdatasync(fd) != 0) {
    if (ftruncate(fd, static_cast<off_t>(validEnd)) == 0) fdatasync(fd);
    return DataFileStatus::WriteFailed;
  }
  return DataFileStatus::Ok;
}

DataFileStatus RewriteRecords(const std::string& path, const TablePassword& password,
                              const std::vector<Record>& records) {
  // Held while the new table is written, so that no append lands in the old
  // file after it has been read.
  LockedTable table;
  if (DataFileStatus s = table.open(path, O_RDONLY, password); s != DataFileStatus::Ok) return s;
  const Header& h = table.header;
  std::vector<Record> stored(records.size());
  for (size_t i = 0; i < records.size(); ++i)
    if (!Conform(h, records[i], stored[i])) return DataFileStatus::WriteFailed;
  // A table that holds these very records, sealed as new tables are, is not
  // written at all; one sealed the earlier way is written under a new header.
  std::vector<Record> old;
  const bool sealedAsNew = SealedAsNew(h, password);
  if (sealedAsNew && DecodeRecords(table.file, h, old) && SameRecords(old, stored)) return DataFileStatus::Ok;
  std::optional<Header> fresh;
  if (!sealedAsNew && !(fresh = NewHeader(h.fields, password))) return DataFileStatus::WriteFailed;
  return ReplaceFile(path, TableBytes(fresh ? *fresh : h, stored), true);
}

}  // namespace vx
