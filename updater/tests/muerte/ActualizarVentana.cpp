// One whole update through the window, in a process of its own, as a second
// Zelvo on the same client would run it: ActualizarVentana CLIENT presses the
// update button, answers the question with No, and prints the log's lines
// (UTF-8, one a line). Exit 0 when the update ended (the window's end was
// called), 1 when it stopped. ActualizarVentana --abrir CLIENT only opens the
// window (which clears what a killed run left, as a start does), prints the
// log's lines so, and exits 0.
#include "Ventana.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void Imprimir(const Formulario& f)
{
    for (const QString& linea : Textos(*f.form->RichTextBox1))
        std::printf("%s\n", linea.toUtf8().constData());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    const bool abrir = argc == 3 && std::strcmp(argv[1], "--abrir") == 0;
    if (argc != 2 && !abrir)
        return 2;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString cliente = QString::fromLocal8Bit(argv[argc - 1]);
    QApplication app(argc, argv);
    Formulario f(cliente);
    // Ends at once, as Zelvo does: nothing else runs (no teardown of the
    // network's threads, which a leak check at exit would then report).
    if (abrir) {
        Imprimir(f);
        std::_Exit(0);
    }
    const Contestador contestador(QMessageBox::No);
    f.Actualizar();
    Imprimir(f);
    // A stopped update's window stays until it is closed, and Zelvo then
    // lets the removal of what applied patches replaced end first.
    f.form->ArchivosReemplazados.Wait();
    std::_Exit(f.finales == 1 ? 0 : 1);
}
