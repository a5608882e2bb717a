// The update procedure, the downloads and the patch-level file.
#include "frmMain.h"

#include "Numeros.h"
#include "ReproducirSonido.h"
#include "Textos.h"
#include "modUnzip.h"
#include "platform/PlaySound.h"
#include "platform/RegularFile.h"
#include "platform/ReplaceFile.h"

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>

namespace {

// The newest number never needs more: a longer body is not a number.
constexpr qint64 kLargoMaximoVersion = 256;

QString Texto(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

}  // namespace

void frmMain::BuscarActualizaciones()
{
    Registrar(Texto(Textos::Buscando), 255, 255, 255);
    ReproducirWav(Ruta(Textos::SonidoRevision), SND_FILENAME);
    if (!EsperarCliente())
        return Abortar(Textos::ErrorAplicarParche);
    // Let go on every way out: another Zelvo may then update.
    struct Soltar {
        std::unique_ptr<ClientLock>& cerrojo;
        ~Soltar() { cerrojo.reset(); }
    } soltar{CerrojoCliente};

    QByteArray version;
    if (!Inet1->OpenURL(base + Texto(Textos::UrlVersion), version, kLargoMaximoVersion))
        return Abortar(Textos::ErrorVersionServidor);
    const std::optional<int16_t> ultimo =
        version.size() > kLargoMaximoVersion ? std::nullopt : TextoANumero16(version);
    if (!ultimo)
        return Abortar(Textos::ErrorNumeroServidor);
    const std::optional<int16_t> local = LeerNumero(Ruta(Textos::ArchivoNivel));
    if (!local)
        return Abortar(Textos::ErrorNivelLocal);
    const int cuenta = int(*ultimo) - int(*local);
    if (cuenta != int16_t(cuenta))
        return Abortar(Textos::ErrorRango);

    if (cuenta > 0) {
        ProgressBar1->setVisible(true);
        Registrar(Texto(Textos::IniciandoA) + QString::number(cuenta) + Texto(Textos::IniciandoB),
                  200, 200, 200);
        for (int i = 1; i <= cuenta; ++i)
            if (!DescargarParche(int16_t(*local + i)))
                return;
    }

    if (DetenidoPorImagen())
        return;
    if (!GuardarNumero(Ruta(Textos::ArchivoNivel), *ultimo))
        return Abortar(Textos::ErrorGuardarNivel);
    CerrojoCliente.reset();  // not held while the question waits
    Registrar(Texto(Textos::Actualizado), 255, 255, 0);
    ReproducirWav(Ruta(Textos::SonidoActualizado), SND_FILENAME);
    ProgressBar1->SetValue(0);

    QMessageBox pregunta(QMessageBox::NoIcon, Texto(Textos::Titulo), Texto(Textos::Pregunta),
                         QMessageBox::Yes | QMessageBox::No, this);
    pregunta.setDefaultButton(QMessageBox::Yes);
    pregunta.button(QMessageBox::Yes)->setText(Texto(Textos::BotonSi));
    pregunta.button(QMessageBox::No)->setText(Texto(Textos::BotonNo));
    // The client loads its files by relative path: it starts in its folder.
    if (pregunta.exec() == QMessageBox::Yes && !ShellExecute(carpeta + Texto(Textos::Cliente), QString(), carpeta))
        return Abortar(Textos::ErrorIniciarCliente);  // the window stays so that the line can be read
    Terminar();
}

// Takes the client's lock, waiting (the window responding) while another
// Zelvo updates this client: its download, extraction and level are its own
// until it ends, and this update then starts from the level it recorded, on
// a client cleared as at a start (what that other may have left). False when
// the lock cannot be taken at all: no patch could be placed.
bool frmMain::EsperarCliente()
{
    const std::string cliente = QFile::encodeName(carpeta).toStdString();
    for (;;) {
        CerrojoCliente = std::make_unique<ClientLock>(cliente);
        if (CerrojoCliente->Held())
            break;
        if (!CerrojoCliente->Busy())
            return false;
        CerrojoCliente.reset();
        WaitEventsFor(100);
    }
    BorrarRestos(carpeta, Ruta(Textos::ArchivoNivel), RutaCuerpo(), CerrojoCliente.get());
    return true;
}

// Downloads, extracts and deletes patch N; false when the update must stop.
bool frmMain::DescargarParche(int16_t N)
{
    const QString archivo = Texto(Textos::PrefijoParche) + QString::number(N) + Texto(Textos::ExtensionParche);
    Inet1->SetRequestTimeout(0);
    Inet1->URL = base + Texto(Textos::UrlParche) + QString::number(N) + Texto(Textos::ExtensionParche);
    RutaParche = Ruta(Textos::CarpetaDescargas) + QLatin1Char('/') + archivo;
    DescargaTerminada = false;
    DescargaFallida = false;
    Inet1->Execute(QString(), QStringLiteral("GET"));
    while (!DescargaTerminada)
        WaitEvents();
    if (DescargaFallida)
        return false;
    if (DetenidoPorImagen()) {
        QFile::remove(RutaParche);
        return false;
    }

    // A patch that cannot be applied whole is not recorded: the next run
    // tries it again.
    if (!Unzip(*this, RutaParche, carpeta + QLatin1Char('/'))) {
        QFile::remove(RutaParche);
        Abortar(Textos::ErrorAplicarParche);
        return false;
    }
    if (!QFile::remove(RutaParche)) {
        Abortar(Textos::ErrorBorrarParche);
        return false;
    }
    return true;
}

void frmMain::Inet1_StateChanged(short State)
{
    if (State == Inet::icError)
        return FallarDescarga(Inet1->WriteFailed() ? Textos::ErrorGuardarParche : Textos::ErrorConexion);
    if (State != Inet::icResponseCompleted)
        return;
    const int estado = Inet1->ResponseCode();
    if (estado < 200 || estado > 299)
        return FallarDescarga(Textos::ErrorConexion);

    // Without a usable size the bar's maximum stays 0 and it counts bytes.
    const std::optional<int32_t> tamano =
        TextoATamano32(Inet1->GetHeader(QStringLiteral("Content-length")).toLatin1());
    ProgressBar1->SetMax(tamano.value_or(0));
    Registrar(Texto(Textos::DescargaIniciada), 0, 255, 0);
    if (!GuardarCuerpo())
        return FallarDescarga(Textos::ErrorGuardarParche);
    Registrar(Texto(Textos::DescargaFinalizada), 0, 255, 0);
    ProgressBar1->SetValue(0);
    DescargaTerminada = true;
    Image1->setEnabled(false);
}

// Writes the body to RutaParche piece by piece, moving the bar, in a new file
// of its own: a link or a file left there is replaced, never written through.
// A file that cannot be written whole is removed (a full disk must not keep a
// part); a named pipe, device or folder in its place is neither written nor
// removed.
bool frmMain::GuardarCuerpo()
{
    QFile archivo(RutaParche);
    if (!OpenRegular(archivo, QIODevice::WriteOnly))
        return false;
    bool bien = true;
    QByteArray chunk = Inet1->GetChunk(1024);
    for (;;) {
        DoEvents();
        if (chunk.isEmpty())
            break;
        if (archivo.write(chunk) != chunk.size()) {
            bien = false;
            break;
        }
        ProgressBar1->SetValue(ProgressBar1->Value() + chunk.size());
        ProgressBar1->SetText(TextoProgreso());
        chunk = Inet1->GetChunk(1024);
    }
    bien = archivo.flush() && bien;
    archivo.close();
    // close() reports its own failed flush only through error().
    bien = bien && archivo.error() == QFileDevice::NoError;
    if (!bien)
        QFile::remove(RutaParche);
    return bien;
}

// Set for every piece of 1024 bytes: the text is made anew only when its
// number changes.
QString frmMain::TextoProgreso()
{
    const qint64 valor = ProgressBar1->Value();
    const qint64 maximo = ProgressBar1->Max();
    const bool sinTotal = maximo <= 0;
    const qint64 numero = sinTotal ? valor / 1024 : PorcentajeCompletado(valor, maximo);
    if (numero != ultimoProgreso.numero || sinTotal != ultimoProgreso.sinTotal) {
        ultimoProgreso = {numero, sinTotal,
                          Texto(Textos::ProgresoA) + QString::number(numero)
                              + Texto(sinTotal ? Textos::ProgresoSinTotalB : Textos::ProgresoB)};
    }
    return ultimoProgreso.texto;
}

void frmMain::FallarDescarga(const char* motivo)
{
    Inet1->Cancel();  // nothing of this response is kept, not even an error page
    Registrar(Texto(motivo), 255, 0, 0);
    DescargaTerminada = true;
    DescargaFallida = true;
}

void frmMain::Abortar(const char* motivo)
{
    Registrar(Texto(motivo), 255, 0, 0);
}

std::optional<int16_t> frmMain::LeerNumero(const QString& ruta)
{
    QFile archivo(ruta);
    if (!OpenRegular(archivo, QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray texto = archivo.read(archivo.size());
    return TextoANumero16(texto);
}

// Written beside the old file and renamed over it once on disk: a failure at
// any point leaves the old level.
bool frmMain::GuardarNumero(const QString& ruta, int16_t valor)
{
    return ReplaceFile(ruta, QByteArray::number(valor) + "\r\n");
}
