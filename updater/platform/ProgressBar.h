// The progress bar: a value, a maximum and a text drawn on the bar.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class ProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr);

    qint64 Value() const { return valor; }
    void SetValue(qint64 v);
    qint64 Max() const { return maximo; }
    void SetMax(qint64 m);
    QString Text() const { return texto; }
    void SetText(const QString& t);
    QColor BackColor{64, 0, 64};
    QColor ForeColor{0, 0, 0};

signals:
    void TextChanged(const QString& texto);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int Relleno() const;
    qint64 valor = 0;
    qint64 maximo = 100;
    QString texto;
};
