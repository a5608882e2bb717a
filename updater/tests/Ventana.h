// Driving frmMain in the tests: its log lines, the question it asks, and how
// it ends.
#pragma once

#include "frmMain.h"

#include <QColor>
#include <QMessageBox>
#include <QString>
#include <QTimer>

#include <memory>
#include <ostream>
#include <vector>

// Log lines read as text in the tests' failure messages.
inline void PrintTo(const QString& texto, std::ostream* salida)
{
    *salida << '"' << texto.toStdString() << '"';
}

struct Linea {
    QString texto;
    QColor color;
    bool negrita;
    bool cursiva;
};

// The log panel's lines with their formats.
std::vector<Linea> Lineas(const RichTextBox& panel);
std::vector<QString> Textos(const RichTextBox& panel);

// What a message box showed when it was answered.
struct Respuesta {
    bool vista = false;
    QString texto, titulo;
    QMessageBox::Icon icono = QMessageBox::NoIcon;
    QMessageBox::StandardButton porDefecto = QMessageBox::NoButton;
    QMessageBox::StandardButtons botones;
    QStringList textos;  // of the buttons, in the box's order
};

// Answers the next modal message box with the given button.
class Contestador {
public:
    explicit Contestador(QMessageBox::StandardButton boton);
    const Respuesta& Vista() const { return respuesta; }

private:
    QTimer reloj;
    Respuesta respuesta;
};

// A form over a client folder whose ending is only counted.
struct Formulario {
    explicit Formulario(const QString& carpeta);
    int finales = 0;
    std::unique_ptr<frmMain> form;
    // Presses the update button, as the user does.
    void Actualizar();
};

// Waits (letting events run) until the file exists; false after ms.
bool EsperarArchivo(const QString& ruta, int ms);
