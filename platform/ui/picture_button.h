#pragma once
// A button drawn from its pictures: normal, under the mouse, pressed (also
// shown while a checkable button is checked) and disabled. The caption is
// drawn over the picture. Pictures come from resource paths (stored windows)
// or from bytes (pictures kept in the database or in local picture files).
#include <QAbstractButton>
#include <QList>
#include <QPixmap>
#include <QString>

namespace vx {

class PictureButton : public QAbstractButton {
  Q_OBJECT
  Q_PROPERTY(QString normalPicture READ normalPicture WRITE setNormalPicture)
  Q_PROPERTY(QString hoverPicture READ hoverPicture WRITE setHoverPicture)
  Q_PROPERTY(QString pressedPicture READ pressedPicture WRITE setPressedPicture)
  Q_PROPERTY(QString disabledPicture READ disabledPicture WRITE setDisabledPicture)

 public:
  enum class Picture { Normal, Hover, Pressed, Disabled };

  explicit PictureButton(QWidget* parent = nullptr);

  QString normalPicture() const { return paths_[0]; }
  QString hoverPicture() const { return paths_[1]; }
  QString pressedPicture() const { return paths_[2]; }
  QString disabledPicture() const { return paths_[3]; }
  void setNormalPicture(const QString& path) { setPicturePath(Picture::Normal, path); }
  void setHoverPicture(const QString& path) { setPicturePath(Picture::Hover, path); }
  void setPressedPicture(const QString& path) { setPicturePath(Picture::Pressed, path); }
  void setDisabledPicture(const QString& path) { setPicturePath(Picture::Disabled, path); }

  void setPicturePath(Picture which, const QString& path);
  // Image bytes in any format Qt reads (PNG, BMP, JPEG ...); false when they
  // are not a picture (the old picture is kept; so it is when bytes of a
  // picture's kind turn out damaged when the picture is first needed).
  bool setPictureBytes(Picture which, const QByteArray& bytes);
  void setPicture(Picture which, const QPixmap& pixmap);
  QPixmap picture(Picture which) const { return pixmapAt(Index(which)); }

  // The picture the button shows in its current state (falls back to the
  // normal picture when the state's own picture is missing).
  Picture currentPicture() const;

  QSize sizeHint() const override;

  // How many pictures the buttons of this process have read from their
  // paths or bytes so far.
  static unsigned long PicturesRead();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  static int Index(Picture which) { return static_cast<int>(which); }
  // A picture named by a path or given as bytes is read when it is first
  // needed (most buttons of a window are on pages not shown, and the hover
  // and pressed pictures only show under the mouse). Pictures given one after
  // another before any was needed wait together, newest last: the newest
  // that reads is shown, so one replaced unseen is never read, and damaged
  // bytes still leave the picture before them.
  struct Unread {
    QString path;
    QByteArray bytes;
  };
  static constexpr int kMostUnread = 4;
  const QPixmap& pixmapAt(int index) const;
  QString paths_[4];
  mutable QList<Unread> unread_[4];
  mutable QPixmap pixmaps_[4];
  bool hovered_ = false;

  friend PictureButton* ClonePictureButton(const PictureButton& source, QWidget* parent);
};

// A copy of a template button made at run time: pictures, caption, tooltip,
// font, tag, checkability and geometry. The caller names and places it.
PictureButton* ClonePictureButton(const PictureButton& source, QWidget* parent);

}  // namespace vx
