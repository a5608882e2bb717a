/*
 * Keeps the CR LF text the callers measure in texto, beside a document that holds the same text
 * with LF ends. Each SetSelText turns the caller's CR LF offsets into document positions, then
 * inserts the formatted text there.
 */
#include "RichTextBox.h"

#include <QTextCharFormat>
#include <QTextCursor>

namespace {

// Document positions count a line end as one character.
int PosicionEnDocumento(const QString& texto, int posicion)
{
    // For texto "ab\r\ncd" and position 5 (before d), the left five characters hold one CR LF, so
    // the document position is 4.
    posicion = qBound(0, posicion, int(texto.size()));
    return posicion - int(texto.left(posicion).count(QStringLiteral("\r\n")));
}

}  // namespace

RichTextBox::RichTextBox(QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void RichTextBox::SetText(const QString& t)
{
    texto = t;
    // The document gets LF ends only, and the selection goes back to the start.
    setPlainText(QString(t).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    SelStart = 0;
    SelLength = 0;
}

void RichTextBox::SetSelText(const QString& t)
{
    // An out-of-range selection is clamped into texto: with 10 characters, SelStart 12 becomes 10
    // and any SelLength becomes 0.
    const int inicio = qBound(0, SelStart, int(texto.size()));
    const int largo = qBound(0, SelLength, int(texto.size()) - inicio);
    QTextCursor cursor(document());
    cursor.setPosition(PosicionEnDocumento(texto, inicio));
    cursor.setPosition(PosicionEnDocumento(texto, inicio + largo), QTextCursor::KeepAnchor);
    QTextCharFormat formato;
    formato.setFontWeight(SelBold ? QFont::Bold : QFont::Normal);
    formato.setFontItalic(SelItalic);
    formato.setForeground(SelColor);
    cursor.insertText(QString(t).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), formato);
    // texto takes t with its CR LF ends kept, so Text() and later offsets stay in the callers'
    // counting.
    texto.replace(inicio, largo, t);
    // The caret moves to the end of the insert with nothing selected, so successive calls append
    // one after another.
    SelStart = inicio + int(t.size());
    SelLength = 0;
    setTextCursor(cursor);
    ensureCursorVisible();
}

void RichTextBox::Refresh()
{
    // repaint paints at once rather than waiting for the event loop.
    viewport()->repaint();
}
