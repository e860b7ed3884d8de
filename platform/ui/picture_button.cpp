#include "platform/ui/picture_button.h"

#include <QBuffer>
#include <QEvent>
#include <QImageReader>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>

namespace vx {

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent) {
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
}

namespace {
unsigned long g_picturesRead = 0;
}  // namespace

unsigned long PictureButton::PicturesRead() { return g_picturesRead; }

void PictureButton::setPicturePath(Picture which, const QString& path) {
  const int index = Index(which);
  paths_[index] = path;
  pixmaps_[index] = QPixmap();
  unread_[index].clear();
  if (!path.isEmpty()) unread_[index].append({path, {}});
  update();
}

const QPixmap& PictureButton::pixmapAt(int index) const {
  QList<Unread>& waiting = unread_[index];
  // The newest that reads wins; a path is read as it is, and bytes that do
  // not make a picture after all give way to the one before them.
  while (!waiting.isEmpty()) {
    const Unread next = waiting.takeLast();
    ++g_picturesRead;
    QPixmap pixmap;
    if (!next.path.isEmpty()) {
      pixmap = QPixmap(next.path);
    } else if (!pixmap.loadFromData(next.bytes)) {
      continue;
    }
    pixmaps_[index] = pixmap;
    waiting.clear();
  }
  return pixmaps_[index];
}

bool PictureButton::setPictureBytes(Picture which, const QByteArray& bytes) {
  // Only the kind of picture is checked now; the picture is read when it is
  // first needed.
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  if (QImageReader(&buffer).format().isEmpty()) return false;
  const int index = Index(which);
  // A few wait unread at most; beyond them the ones waiting are settled now.
  if (unread_[index].size() >= kMostUnread) pixmapAt(index);
  paths_[index].clear();
  unread_[index].append({QString(), bytes});
  update();
  return true;
}

void PictureButton::setPicture(Picture which, const QPixmap& pixmap) {
  paths_[Index(which)].clear();
  unread_[Index(which)].clear();
  pixmaps_[Index(which)] = pixmap;
  update();
}

PictureButton::Picture PictureButton::currentPicture() const {
  Picture wanted = Picture::Normal;
  if (!isEnabled())
    wanted = Picture::Disabled;
  else if (isDown() || isChecked())
    wanted = Picture::Pressed;
  else if (hovered_ && isEnabled())
    wanted = Picture::Hover;
  if (wanted != Picture::Normal && pixmapAt(Index(wanted)).isNull()) return Picture::Normal;
  return wanted;
}

QSize PictureButton::sizeHint() const {
  const QPixmap& normal = pixmapAt(0);
  if (!normal.isNull()) return normal.size();
  return QSize(75, 23);
}

bool PictureButton::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::HoverEnter:
      hovered_ = true;
      update();
      break;
    case QEvent::HoverLeave:
      hovered_ = false;
      update();
      break;
    default:
      break;
  }
  return QAbstractButton::event(event);
}

void PictureButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const Picture shown = currentPicture();
  const QPixmap& pixmap = pixmapAt(Index(shown));
  if (!pixmap.isNull()) painter.drawPixmap(rect(), pixmap);
  // Without a pressed picture a pressed or checked button still has to look
  // pressed: a sunken panel, filled where no picture shows.
  if ((isDown() || isChecked()) && shown != Picture::Pressed) {
    const QBrush fill = palette().brush(QPalette::Midlight);
    qDrawShadePanel(&painter, rect(), palette(), true, 1, pixmap.isNull() ? &fill : nullptr);
  }
  if (!text().isEmpty()) {
    if (!isEnabled()) painter.setPen(palette().color(QPalette::Disabled, QPalette::ButtonText));
    // A pressed picture looks pushed in; the caption follows it by a pixel.
    QRect textRect = rect();
    if (isDown()) textRect.translate(1, 1);
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, text());
  }
  if (hasFocus() && !text().isEmpty()) {
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect().adjusted(2, 2, -2, -2);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
  }
}

PictureButton* ClonePictureButton(const PictureButton& source, QWidget* parent) {
  auto* clone = new PictureButton(parent);
  // Pictures not read yet are read by the clone when it needs them.
  for (int index = 0; index < 4; ++index) {
    clone->paths_[index] = source.paths_[index];
    clone->unread_[index] = source.unread_[index];
    clone->pixmaps_[index] = source.pixmaps_[index];
  }
  clone->setText(source.text());
  clone->setToolTip(source.toolTip());
  clone->setFont(source.font());
  clone->setCursor(source.cursor());
  clone->setCheckable(source.isCheckable());
  clone->setGeometry(source.geometry());
  const QVariant tag = source.property("tag");
  if (tag.isValid()) clone->setProperty("tag", tag);
  return clone;
}

}  // namespace vx
