// The log panel: coloured, bold and italic text inserted at a selection.
// Text() counts a line end as the two characters CR LF, as the panel's
// callers measure it.
#pragma once

#include <QColor>
#include <QString>
#include <QTextEdit>

class RichTextBox : public QTextEdit {
    Q_OBJECT
public:
    explicit RichTextBox(QWidget* parent = nullptr);

    QString Text() const { return texto; }
    void SetText(const QString& t);
    int SelStart = 0;
    int SelLength = 0;
    bool SelBold = false;
    bool SelItalic = false;
    QColor SelColor = Qt::black;
    // Replaces the selection with t, formatted by the Sel* settings.
    void SetSelText(const QString& t);
    void Refresh();

private:
    QString texto;  // with CR LF line ends, mirrored by the document
};
