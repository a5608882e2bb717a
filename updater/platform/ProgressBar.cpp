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

void ProgressBar::SetValue(qint64 v)
{
    if (v != valor) {
        valor = v;
        update();
    }
}

void ProgressBar::SetMax(qint64 m)
{
    if (m != maximo) {
        maximo = m;
        update();
    }
}

void ProgressBar::SetText(const QString& t)
{
    if (t != texto) {
        texto = t;
        update();
    }
    emit TextChanged(t);
}

void ProgressBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), BackColor);
    if (maximo > 0 && valor > 0) {
        const int ancho = int(qMin<qint64>(width(), (qint64(width()) * qMin(valor, maximo)) / maximo));
        QLinearGradient barra(0, 0, 0, height());
        barra.setColorAt(0, QColor(190, 120, 220));
        barra.setColorAt(1, QColor(96, 24, 128));
        p.fillRect(QRect(0, 0, ancho, height()), barra);
    }
    p.setPen(ForeColor);
    p.drawText(rect(), Qt::AlignCenter, texto);
}
