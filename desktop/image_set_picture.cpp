/*
 * Turns stored image bytes into a label's pixmap. ShowImageSetPicture reads the image-set values
 * and passes picture3 down the same path.
 */
#include "desktop/image_set_picture.h"

#include <QLabel>
#include <QPixmap>

#include "shared/local_files.h"

namespace vx {

void ShowPictureBytes(QLabel* box, const std::string& bytes) {
  if (!box) return;
  QPixmap picture;
  // Empty bytes skip decoding. A failed load leaves the label's current pixmap.
  if (!bytes.empty() && picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                             static_cast<uint>(bytes.size())))
    box->setPixmap(picture);
}

void ShowImageSetPicture(DatabaseRef& /*db*/, QLabel* box) {
  ImageSetValues pictures;
  ReadImageSetFile(pictures);
  ShowPictureBytes(box, pictures.picture3);
}

}  // namespace vx
