/*
 * Test helpers for driving frmMain without a user. Lineas walks the log panel's text blocks and
 * records each non-empty one with the format of its first fragment; Textos keeps only the text.
 * Contestador polls every 20 ms for a modal QMessageBox, records what it showed, then presses the
 * chosen button. Formulario builds and shows a frmMain whose end callback only increments a
 * counter. EsperarArchivo polls for a file while letting events run.
 */
#include "Ventana.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <QThread>

std::vector<Linea> Lineas(const RichTextBox& panel)
{
    std::vector<Linea> lineas;
    // The block after a final line end is empty, so skipping empty blocks makes three ended lines
    // count as three, not four.
    for (QTextBlock b = panel.document()->begin(); b.isValid(); b = b.next()) {
        if (b.text().isEmpty())
            continue;
        // Only the first fragment's format is read, so a line built from several appends reports
        // the format of its first part.
        const QTextCharFormat f = b.begin().fragment().charFormat();
        lineas.push_back({b.text(), f.foreground().color(), f.fontWeight() == QFont::Bold, f.fontItalic()});
    }
    return lineas;
}

std::vector<QString> Textos(const RichTextBox& panel)
{
    std::vector<QString> textos;
    for (const Linea& l : Lineas(panel))
        textos.push_back(l.texto);
    return textos;
}

Contestador::Contestador(QMessageBox::StandardButton boton)
{
    reloj.setInterval(20);
    QObject::connect(&reloj, &QTimer::timeout, [this, boton] {
        // Polling from a timer lets the answer arrive while the box is open; ticks with no box
        // showing do nothing.
        auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!caja)
            return;
        // The timer stops before answering, so only the first box that appears is recorded and
        // answered.
        reloj.stop();
        respuesta.vista = true;
        respuesta.texto = caja->text();
        respuesta.titulo = caja->windowTitle();
        respuesta.icono = caja->icon();
        respuesta.botones = caja->standardButtons();
        respuesta.porDefecto = caja->standardButton(caja->defaultButton());
        for (QAbstractButton* b : caja->buttons())
            respuesta.textos << b->text();
        caja->button(boton)->click();
    });
    reloj.start();
}

Formulario::Formulario(const QString& carpeta)
{
    // Each call to the window's end adds one to finales, which is how the tests see that the
    // program would stop.
    form = std::make_unique<frmMain>(carpeta, [this] { ++finales; });
    form->show();
}

void Formulario::Actualizar()
{
    QTest::mouseClick(form->Image1, Qt::LeftButton, {}, QPoint(10, 10));
}

bool EsperarArchivo(const QString& ruta, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(ruta)) {
        if (t.elapsed() > ms)
            return false;
        // The event loop runs between checks so work driven by events can create the file; time is
        // checked before each 10 ms sleep, so the wait can overrun ms slightly.
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return true;
}
