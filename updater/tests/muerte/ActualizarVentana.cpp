// One whole update through the window, in a process of its own, as a second
// Zelvo on the same client would run it: ActualizarVentana CLIENT presses the
// update button, answers the question with No, and prints the log's lines
// (UTF-8, one a line). Exit 0 when the update ended (the window's end was
// called), 1 when it stopped.
#include "Ventana.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Formulario f(QString::fromLocal8Bit(argv[1]));
    const Contestador contestador(QMessageBox::No);
    f.Actualizar();
    for (const QString& linea : Textos(*f.form->RichTextBox1))
        std::printf("%s\n", linea.toUtf8().constData());
    std::fflush(stdout);
    // Ends at once, as Zelvo does: nothing else runs (no teardown of the
    // network's threads, which a leak check at exit would then report).
    std::_Exit(f.finales == 1 ? 0 : 1);
}
