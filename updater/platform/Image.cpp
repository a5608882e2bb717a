#include "Image.h"

#include <QMouseEvent>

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
