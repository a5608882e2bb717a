/*
 * A Qt widget that paints its background color, a vertical purple gradient over a share of its
 * width, and centered text. The setters compare the filled width in pixels before and after a
 * change and repaint only when that width moves.
 */
#include "ProgressBar.h"

#include <QLinearGradient>
#include <QPainter>

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent)
{
    QFont letra(QStringLiteral("MS Sans Serif"));
    letra.setPointSizeF(8.25);
    letra.setBold(true);
    setFont(letra);
}

// Filled width in pixels: the bar is repainted only when it changes, not for
// every piece of a download.
int ProgressBar::Relleno() const
{
    if (maximo <= 0 || valor <= 0)
        return 0;
    // The fill is clamped to the maximum, and the product is taken in qint64. For example, a width
    // of 200 with value 50 and maximum 400 gives 200*50/400 = 25 pixels.
    return int((qint64(width()) * qMin(valor, maximo)) / maximo);
}

void ProgressBar::SetValue(qint64 v)
{
    const int antes = Relleno();
    valor = v;
    if (Relleno() != antes)
        update();
}

void ProgressBar::SetMax(qint64 m)
{
    const int antes = Relleno();
    maximo = m;
    if (Relleno() != antes)
        update();
}

void ProgressBar::SetText(const QString& t)
{
    if (t != texto) {
        texto = t;
        update();
    }
    // The signal is emitted on every call, even when the text is unchanged and no repaint is made.
    emit TextChanged(t);
}

void ProgressBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), BackColor);
    if (const int ancho = Relleno()) {
        QLinearGradient barra(0, 0, 0, height());
        barra.setColorAt(0, QColor(190, 120, 220));
        barra.setColorAt(1, QColor(96, 24, 128));
        p.fillRect(QRect(0, 0, ancho, height()), barra);
    }
    p.setPen(ForeColor);
    p.drawText(rect(), Qt::AlignCenter, texto);
}
