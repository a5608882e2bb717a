// The image control: a picture, a click and the mouse moving over it; and
// loading a picture from a file.
#pragma once

#include <QLabel>
#include <QPixmap>
#include <QString>

class Image : public QLabel {
    Q_OBJECT
public:
    explicit Image(QWidget* parent = nullptr);

signals:
    void Click();
    void MouseMove();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
};

// The picture in the file at path; a null picture when it cannot be read
// (only a regular file is read).
QPixmap LoadPicture(const QString& path);
