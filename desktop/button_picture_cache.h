#pragma once
// The local picture caches of the console's buttons: lib/vxerpbutim.dat for
// the workbench buttons (key 工作台身份证) and lib/vxliubutim.dat for the
// flow buttons (key 流程身份证). The database keeps each button's three
// pictures as hexadecimal text; the caches spare decoding them at every start.
// Records are only appended, never changed, so the first picture stored for
// an id stays until the file is deleted. Nothing here shows a message: a
// cache that fails only costs decoding time.
#include <string>
#include <string_view>
#include <vector>

#include "platform/datafile/record_table.h"

namespace vx {

// The bytes of a picture written as upper-case hexadecimal text, two digits a
// byte. A pair holding anything but "0"-"9" and "A"-"F" gives the byte 0; a
// final unpaired character is ignored.
std::string HexPictureToBytes(std::string_view text);

// The three pictures of one button (picture file bytes; empty: none).
struct ButtonPictures {
  std::string normal;    // 通常图片
  std::string hover;     // 点燃图片
  std::string disabled;  // 禁止图片
};

// The fields of a cache record (a ButtonPictureRecord): the key under
// `keyField` (text, at most 200 bytes), then 通常图片, 点燃图片, 禁止图片 (bytes).
std::vector<RecordField> ButtonPictureRecordFields(const std::string& keyField);

// The two cache files and their key fields.
std::string WorkbenchPictureCachePath();  // lib/vxerpbutim.dat
std::string FlowPictureCachePath();       // lib/vxliubutim.dat
inline constexpr const char* kWorkbenchPictureKey = "工作台身份证";
inline constexpr const char* kFlowPictureKey = "流程身份证";

// Closes the cache of `path` when it is open and opens it again with the
// data-file password; whether it is open now.
bool OpenPictureCache(const std::string& path);

// The first record whose key field (named `keyField`) equals `key`, ASCII
// letters compared without regard to case. Opens the cache when needed; false
// (and `out` untouched) when it cannot be opened or holds no such record.
bool FindButtonPicture(const std::string& path, const std::string& keyField,
                       const std::string& key, ButtonPictures& out);

// Appends one record. A cache that cannot be opened (missing, damaged, or
// another password) is made anew with the key field `keyField`, through a
// temporary file renamed over the old one. Whether the record was stored.
bool AddButtonPicture(const std::string& path, const std::string& keyField,
                      const std::string& key, const ButtonPictures& pictures);

// Forgets the open cache of `path` (nothing when it is not open).
void ClosePictureCache(const std::string& path);

}  // namespace vx
