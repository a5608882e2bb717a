/*
 * Unzip passes the archive to ExtractArchive along with the names the updater keeps for itself,
 * the form's replaced-file list, and the update's lock when it is held; any exception becomes a
 * warning box and false. BorrarRestos undoes interrupted extractions and removes stray
 * temporaries, but only under the client's lock. AgregarTexto appends one styled line to the log
 * panel.
 */
#include "modUnzip.h"

#include "Textos.h"
#include "frmMain.h"
#include "platform/Placement.h"
#include "platform/ReplaceFile.h"
#include "platform/Unzip32.h"

#include <QFile>
#include <QMessageBox>

#include <exception>
#include <optional>
#include <string>

bool Unzip(frmMain& form, const QString& archivo, const QString& carpeta)
{
    try {
        std::string error;
        // These are the level file and the download body, relative to the client; the fuzz target
        // checks that no member writes the level file or takes a temporary name beside either of
        // them.
        const OwnNames propios{{Textos::ArchivoNivel},
                               {Textos::ArchivoNivel, std::string(Textos::CarpetaDescargas) + "/" + Inet::kNombreCuerpo}};
        // Under the update's lock; where it could not be taken the extraction
        // tries again, and fails.
        const ClientLock* cerrojo =
            form.CerrojoCliente && form.CerrojoCliente->Held() ? form.CerrojoCliente.get() : nullptr;
        return ExtractArchive(QFile::encodeName(archivo).toStdString(), QFile::encodeName(carpeta).toStdString(),
                              error, &form.ArchivosReemplazados, propios, cerrojo);
    } catch (const std::exception& e) {
        QMessageBox::warning(&form, QString::fromUtf8(Textos::Titulo),
                             QString::fromUtf8(Textos::ErrorUnzip) + QString::fromLocal8Bit(e.what()));
        return false;
    }
}

void BorrarRestos(const QString& carpeta, const QString& nivel, const QString& cuerpo, const ClientLock* cerrojo)
{
    const std::string cliente = QFile::encodeName(carpeta).toStdString();
    // While another Zelvo updates this client, what lies there is its own.
    std::optional<ClientLock> propio;
    // emplace builds the lock in place only when none was given, and it lives until the function
    // returns.
    if (!cerrojo)
        cerrojo = &propio.emplace(cliente);
    if (!cerrojo->Held())
        return;
    // One that cannot be undone now stays; the extraction tries again and
    // refuses the patch while it fails.
    std::string error;
    RecoverInterrupted(*cerrojo, cliente, error);
    RemoveReplaceLeftovers(nivel);
    RemoveReplaceLeftovers(cuerpo);
}

void AgregarTexto(frmMain& form, const QString& texto, int rojo, int verde, int azul,
                  bool negrita, bool cursiva, bool sinSalto)
{
    RichTextBox& panel = *form.RichTextBox1;
    // Past 700 characters the panel is emptied before appending, so a log of 701 characters starts
    // over with just the new line.
    if (panel.Text().size() > 700)
        panel.SetText(QString());
    // The caret moves to the end so that the Sel properties style only the appended text.
    panel.SelStart = int(panel.Text().size());
    panel.SelLength = 0;
    panel.SelBold = negrita;
    panel.SelItalic = cursiva;
    panel.SelColor = QColor(rojo, verde, azul);
    panel.SetSelText(sinSalto ? texto : texto + QStringLiteral("\r\n"));
    panel.Refresh();
    form.setWindowTitle(QString::fromUtf8(Textos::Caption) + QString::number(AppMajor()) + QLatin1Char('.')
                        + QString::number(AppMinor()));
}
