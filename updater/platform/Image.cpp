#include "Image.h"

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
