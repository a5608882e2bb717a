#include "Image.h"

#include "RegularFile.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

Image::Image(QWidget* parent) : QLabel(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
}

void Image::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit Click();
}

void Image::mouseMoveEvent(QMouseEvent* e)
{
    emit MouseMove();
    e->accept();
}

// Drawn as it is whether enabled or not: a disabled button keeps its picture.
void Image::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, pixmap());
}

QPixmap LoadPicture(const QString& path)
{
    QFile file(path);
    if (!OpenRegular(file, QIODevice::ReadOnly))
        return QPixmap();
    // The reader takes the format from the file's name first, then from its
    // bytes, as loading by name does.
    QImageReader reader(&file);
    return QPixmap::fromImageReader(&reader);
}
