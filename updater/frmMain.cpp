/*
 * Builds the updater's frameless black window with a log panel, a hidden progress bar and size
 * label, two clickable images, and an Inet downloader set up from the client folder's settings. It
 * then clears what interrupted runs left and loads the pictures. Every picture goes through
 * CargarImagen, which logs each failing name once and keeps the first one, so DetenidoPorImagen
 * can stop the update when Image1 is clicked. Image3, closing the window and Form_Unload all end
 * in Terminar, which cancels the download and waits for replaced files to be removed before
 * calling the end callback.
 */
#include "frmMain.h"

#include "Numeros.h"
#include "Textos.h"
#include "modUnzip.h"
#include "platform/Settings.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

frmMain::frmMain(const QString& programFolder, EndProgram end, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool), carpeta(programFolder),
      terminar(std::move(end))
{
    setFixedSize(353, 195);
    setAutoFillBackground(true);
    QPalette fondoNegro = palette();
    fondoNegro.setColor(QPalette::Window, Qt::black);
    setPalette(fondoNegro);
    // Without mouse tracking, mouseMoveEvent would only fire while a button is held, and the
    // button picture would not go back to normal as the pointer leaves it.
    setMouseTracking(true);

    RichTextBox1 = new RichTextBox(this);
    RichTextBox1->setGeometry(16, 40, 313, 65);
    RichTextBox1->setStyleSheet(QStringLiteral("QTextEdit { background: rgb(16, 16, 24); }"));
    QFont letra = RichTextBox1->font();
    letra.setPointSizeF(8);
    RichTextBox1->setFont(letra);

    ProgressBar1 = new ProgressBar(this);
    ProgressBar1->setGeometry(23, 118, 304, 22);
    ProgressBar1->SetText(QString::fromUtf8(Textos::ProgresoInicial));
    ProgressBar1->setVisible(false);

    Image1 = new Image(this);
    Image1->setGeometry(232, 155, 102, 28);
    Image3 = new Image(this);
    Image3->setGeometry(320, 0, 33, 25);

    LSize = new QLabel(QString::fromUtf8(Textos::LSizeInicial), this);
    LSize->setGeometry(24, 104, 193, 17);
    LSize->setStyleSheet(QStringLiteral("color: yellow; background: transparent;"));
    LSize->setVisible(false);

    Inet1 = new Inet(this);
    Inet1->SetDownloadFolder(Ruta(Textos::CarpetaDescargas));
    // A settings error makes Inet refuse every request with that text, so the failure is reported
    // when a download starts rather than here.
    const Settings ajustes = ReadSettings(carpeta);
    base = ajustes.baseUrl;
    Inet1->AddCaCertificates(ajustes.extraCa);
    Inet1->SetQuietPeriod(ajustes.quietPeriod);
    if (!ajustes.error.isEmpty())
        Inet1->Refuse(ajustes.error);

    connect(Image1, &Image::MouseMove, this, &frmMain::Image1_MouseMove);
    connect(Image1, &Image::Click, this, &frmMain::Image1_Click);
    connect(Image3, &Image::Click, this, &frmMain::Image3_Click);
    connect(Inet1, &Inet::StateChanged, this, &frmMain::Inet1_StateChanged);

    // primaryScreen is null when no screen is present, and the window then stays where Qt places
    // it.
    if (const QScreen* pantalla = QGuiApplication::primaryScreen())
        move(pantalla->geometry().center() - rect().center());
    // A run killed while patching may have left the client half-patched.
    BorrarRestos(carpeta, Ruta(Textos::ArchivoNivel), RutaCuerpo());
    Form_Load();
}

QString frmMain::Ruta(const char* relativa) const
{
    // QDir::filePath joins a relative name to the client folder: carpeta /c and Datos/x give
    // /c/Datos/x.
    return QDir(carpeta).filePath(QString::fromUtf8(relativa));
}

// The name beside which a download's body may have had a temporary name.
QString frmMain::RutaCuerpo() const
{
    return QDir(Ruta(Textos::CarpetaDescargas)).filePath(QString::fromLatin1(Inet::kNombreCuerpo));
}

// A missing picture is logged once and leaves the control without one; from
// then on the update does not run (DetenidoPorImagen).
QPixmap frmMain::CargarImagen(const char* relativa)
{
    QPixmap imagen = LoadPicture(Ruta(relativa));
    const QString nombre = QString::fromUtf8(relativa);
    // Image1_MouseMove reloads a picture on every pointer move, so without the set a missing file
    // would be logged again each time.
    if (imagen.isNull() && !imagenesFallidas.contains(nombre)) {
        imagenesFallidas.insert(nombre);
        if (primeraImagenFallida.isEmpty())
            primeraImagenFallida = nombre;
        Registrar(QString::fromUtf8(Textos::ErrorImagen) + nombre + QLatin1Char('.'), 255, 0, 0);
    }
    return imagen;
}

// Logs why the update stops when a picture has failed to load.
bool frmMain::DetenidoPorImagen()
{
    if (primeraImagenFallida.isEmpty())
        return false;
    Registrar(QString::fromUtf8(Textos::ErrorImagen) + primeraImagenFallida
                  + QString::fromUtf8(Textos::ActualizacionAbortada),
              255, 0, 0);
    return true;
}

void frmMain::Form_Load()
{
    fondo = CargarImagen(Textos::Fondo);
    update();
    Image1->setPixmap(CargarImagen(Textos::BotonNormal));
}

void frmMain::Form_MouseMove()
{
    // Image accepts its own move events, so this runs only while the pointer is over the form
    // outside the button, and it puts the normal picture back.
    Image1->setPixmap(CargarImagen(Textos::BotonNormal));
}

void frmMain::Image1_MouseMove()
{
    Image1->setPixmap(CargarImagen(Textos::BotonRollOver));
}

void frmMain::Image1_Click()
{
    Image1->setPixmap(CargarImagen(Textos::BotonNormal));
    // The button is disabled before the picture check, so it stays unusable even when the update
    // is stopped; Image::paintEvent still draws it.
    Image1->setEnabled(false);
    if (DetenidoPorImagen())
        return;
    BuscarActualizaciones();
}

void frmMain::Image3_Click()
{
    Terminar();
}

void frmMain::Form_Unload()
{
    Terminar();
}

void frmMain::Terminar()
{
    Inet1->Cancel();  // its temporary body file goes too
    // The end callback ends the program at once, so the background removal of replaced files must
    // finish first.
    ArchivosReemplazados.Wait();
    terminar();
}

void frmMain::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!fondo.isNull())
        p.drawPixmap(0, 0, fondo);
}

void frmMain::mouseMoveEvent(QMouseEvent*)
{
    Form_MouseMove();
}

void frmMain::closeEvent(QCloseEvent* e)
{
    e->accept();
    Form_Unload();
}

void frmMain::Registrar(const QString& texto, int r, int g, int b)
{
    AgregarTexto(*this, texto, r, g, b, true, false, false);
}
