#include "desktop/image_set_picture.h"

#include <QLabel>
#include <QPixmap>

#include "shared/local_files.h"

namespace vx {

void ShowImageSetPicture(DatabaseRef& /*db*/, QLabel* box) {
  ImageSetValues pictures;
  ReadImageSetFile(pictures);
  if (!box) return;
  QPixmap picture;
  const std::string& bytes = pictures.picture3;
  if (!bytes.empty() && picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                             static_cast<uint>(bytes.size())))
    box->setPixmap(picture);
}

}  // namespace vx
