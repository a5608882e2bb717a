// The whole update against a real HTTPS server (nginx on loopback).
#include "Cliente.h"
#include "Servidor.h"
#include "Ventana.h"

#include <QDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

const QString kBuscando = QStringLiteral("Buscando Actualizaciones...");
const QString kActualizado = QStringLiteral("Cliente actualizado correctamente.");
const QString kIniciada = QStringLiteral("Descarga iniciada.");
const QString kFinalizada = QStringLiteral("Descarga finalizada");
const QString kErrorConexion = QString::fromUtf8("Error en la conexión, descarga abortada.");
const QString kErrorAplicar = QString::fromUtf8("Error al aplicar el parche, actualización abortada.");
const QString kMarca = QStringLiteral("lumbra-iniciado");

QString Peticion(const QString& ruta)
{
    return QStringLiteral("GET /Parches/") + ruta + QStringLiteral(" HTTP/1.1");
}

class Actualizacion : public ::testing::Test {
public:
    Cliente cliente;
    std::unique_ptr<Servidor> servidor;
    std::unique_ptr<Formulario> f;
    std::unique_ptr<Contestador> contestador;
    std::vector<QString> barra;  // every text the progress bar showed

    void Servir(const QString& version, const QString& extra = QString())
    {
        servidor = std::make_unique<Servidor>(extra);
        if (!version.isNull())
            servidor->Publicar(QStringLiteral("VEREXE.txt"), version.toUtf8());
        cliente.Configurar(servidor->Base());
    }

    // Serves patch 6 slowly: its first 1000 bytes, then a pause before the rest.
    std::unique_ptr<Origen> ServirLento(int pausaMs)
    {
        const QByteArray zip = Zip({{QStringLiteral("lento.bin"), QByteArray(20000, 'l')}}, true);
        const QByteArray cabecera =
            "HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(zip.size()) + "\r\n\r\n";
        auto origen = std::make_unique<Origen>(cabecera + zip, cabecera.size() + 1000, pausaMs);
        Servir(QStringLiteral("6"),
               QStringLiteral("location = /Parches/Parche6.zip { proxy_pass http://127.0.0.1:%1; proxy_buffering off; }")
                   .arg(origen->Puerto()));
        return origen;
    }

    // Presses the button and answers the question, when it comes, with boton.
    void Actualizar(QMessageBox::StandardButton boton = QMessageBox::No)
    {
        f = std::make_unique<Formulario>(cliente.Carpeta());
        QObject::connect(f->form->ProgressBar1, &ProgressBar::TextChanged,
                         [this](const QString& t) { barra.push_back(t); });
        contestador = std::make_unique<Contestador>(boton);
        f->Actualizar();
    }

    std::vector<QString> Log() const { return Textos(*f->form->RichTextBox1); }
    Linea Ultima() const { return Lineas(*f->form->RichTextBox1).back(); }

    // What INIT holds besides the level file: no archive or body may stay.
    QStringList RestosEnInit() const
    {
        QStringList r = QDir(cliente.Ruta(QStringLiteral("INIT"))).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
        r.removeAll(QStringLiteral("Update.ini"));
        return r;
    }

    // The update stopped: red line, level untouched, no question, no end.
    void ExpectDetenida(const QString& linea, const QByteArray& nivel)
    {
        EXPECT_EQ(Ultima().texto, linea);
        EXPECT_EQ(Ultima().color, QColor(255, 0, 0));
        EXPECT_EQ(cliente.Leer(QStringLiteral("INIT/Update.ini")), nivel);
        EXPECT_FALSE(contestador->Vista().vista);
        EXPECT_EQ(f->finales, 0);
        EXPECT_FALSE(f->form->Image1->isEnabled());
        EXPECT_TRUE(RestosEnInit().isEmpty()) << RestosEnInit().join(QLatin1Char(' ')).toStdString();
    }
};

TEST_F(Actualizacion, EqualLevelDownloadsNothingAndAsks)
{
    Servir(QStringLiteral("5\r\n"));
    Actualizar(QMessageBox::No);
    EXPECT_EQ(Log(), (std::vector<QString>{kBuscando, kActualizado}));
    const auto l = Lineas(*f->form->RichTextBox1);
    EXPECT_EQ(l[0].color, QColor(255, 255, 255));
    EXPECT_EQ(l[1].color, QColor(255, 255, 0));
    EXPECT_TRUE(l[0].negrita && l[1].negrita && !l[0].cursiva);
    EXPECT_EQ(cliente.Leer(QStringLiteral("INIT/Update.ini")), "5\r\n");
    EXPECT_EQ(servidor->Peticiones(1), QStringList{Peticion(QStringLiteral("VEREXE.txt"))});
    EXPECT_FALSE(f->form->ProgressBar1->isVisible());
    EXPECT_EQ(f->form->ProgressBar1->Value(), 0);
    EXPECT_EQ(f->form->windowTitle(), QStringLiteral("Autoupdate Dravel, v1.0"));

    const Respuesta& r = contestador->Vista();
    ASSERT_TRUE(r.vista);
    EXPECT_EQ(r.texto, QString::fromUtf8("¿Deseas Jugar?"));
    EXPECT_EQ(r.titulo, QStringLiteral("Zelvo"));
    EXPECT_EQ(r.icono, QMessageBox::NoIcon);
    EXPECT_EQ(r.botones, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(r.porDefecto, QMessageBox::Yes);
    EXPECT_EQ(f->finales, 1);
    // No: the client is not started.
    EXPECT_FALSE(EsperarArchivo(cliente.Ruta(kMarca), 300));
}

TEST_F(Actualizacion, LowerLevelOnTheServerIsRecorded)
{
    cliente.Escribir(QStringLiteral("INIT/Update.ini"), " 5 \r\n");
    Servir(QStringLiteral("3"));
    Actualizar();
    EXPECT_EQ(Log(), (std::vector<QString>{kBuscando, kActualizado}));
    EXPECT_EQ(cliente.Leer(QStringLiteral("INIT/Update.ini")), "3\r\n");
    EXPECT_EQ(servidor->Peticiones(1).size(), 1);
    EXPECT_EQ(f->finales, 1);
}

TEST_F(Actualizacion, FiveToEightFetchesExtractsAndDeletesInOrderThenStartsTheClient)
{
    cliente.Escribir(QStringLiteral("a.txt"), "viejo");
    Servir(QStringLiteral("8\r\n"));
    servidor->Publicar(QStringLiteral("Parche6.zip"),
                       Zip({{QStringLiteral("a.txt"), "6"}, {QStringLiteral("Datos/seis.txt"), "seis"}}));
    servidor->Publicar(QStringLiteral("Parche7.zip"),
                       Zip({{QStringLiteral("a.txt"), "7"}, {QStringLiteral("Datos/Mas/siete.txt"), "siete"}}));
    servidor->Publicar(QStringLiteral("Parche8.zip"), Zip({{QStringLiteral("a.txt"), "8"}}));
    Actualizar(QMessageBox::Yes);

    EXPECT_EQ(servidor->Peticiones(4),
              (QStringList{Peticion(QStringLiteral("VEREXE.txt")), Peticion(QStringLiteral("Parche6.zip")),
                           Peticion(QStringLiteral("Parche7.zip")), Peticion(QStringLiteral("Parche8.zip"))}));
    EXPECT_EQ(cliente.Leer(QStringLiteral("a.txt")), "8");  // later patches overwrite earlier ones
    EXPECT_EQ(cliente.Leer(QStringLiteral("Datos/seis.txt")), "seis");
    EXPECT_EQ(cliente.Leer(QStringLiteral("Datos/Mas/siete.txt")), "siete");
    EXPECT_TRUE(RestosEnInit().isEmpty()) << RestosEnInit().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(cliente.Leer(QStringLiteral("INIT/Update.ini")), "8\r\n");

    const QString iniciando = QString::fromUtf8("Iniciando, se descargarán 3 actualizaciones.");
    EXPECT_EQ(Log(), (std::vector<QString>{kBuscando, iniciando, kIniciada, kFinalizada, kIniciada, kFinalizada,
                                           kIniciada, kFinalizada, kActualizado}));
    const auto l = Lineas(*f->form->RichTextBox1);
    EXPECT_EQ(l[1].color, QColor(200, 200, 200));
    EXPECT_EQ(l[2].color, QColor(0, 255, 0));
    EXPECT_EQ(l[3].color, QColor(0, 255, 0));
    EXPECT_TRUE(f->form->ProgressBar1->isVisible());
    EXPECT_EQ(f->form->ProgressBar1->Text(), QStringLiteral("[100% Completado.]"));
    EXPECT_EQ(f->form->ProgressBar1->Value(), 0);

    ASSERT_TRUE(contestador->Vista().vista);
    EXPECT_EQ(f->finales, 1);
    EXPECT_TRUE(EsperarArchivo(cliente.Ruta(kMarca), 5000));  // Yes started "Lumbra.exe"
}

TEST_F(Actualizacion, ProgressOfA2500BytePatchIn1024BytePieces)
{
    Servir(QStringLiteral("6"));
    servidor->Publicar(QStringLiteral("Parche6.zip"), ZipDeTamano(2500));
    Actualizar();
    EXPECT_EQ(barra, (std::vector<QString>{QStringLiteral("[41% Completado.]"), QStringLiteral("[82% Completado.]"),
                                           QStringLiteral("[100% Completado.]")}));
    EXPECT_EQ(f->form->ProgressBar1->Max(), 2500);
    EXPECT_EQ(f->form->ProgressBar1->Value(), 0);
    EXPECT_EQ(f->form->ProgressBar1->Text(), QStringLiteral("[100% Completado.]"));
    EXPECT_TRUE(cliente.Existe(QStringLiteral("relleno.bin")));
    EXPECT_EQ(cliente.Leer(QStringLiteral("INIT/Update.ini")), "6\r\n");
}

TEST_F(Actualizacion, ProgressOfAPatchBeyond21474836BytesDoesNotOverflow)
{
    const qint64 tamano = 21474836 + 300000;
    Servir(QStringLiteral("6"));
    servidor->Publicar(QStringLiteral("Parche6.zip"), ZipDeTamano(tamano));
    Actualizar();
    ASSERT_EQ(qint64(barra.size()), (tamano + 1023) / 1024);
    for (std::size_t i = 0; i < barra.size(); ++i) {
        const double valor = std::min<double>(double(i + 1) * 1024, double(tamano));
        const auto p = qint64(std::nearbyint(valor * 100.0 / double(tamano)));
        ASSERT_EQ(barra[i], QStringLiteral("[%1% Completado.]").arg(p)) << "piece " << i;
    }
    EXPECT_EQ(cliente.Leer(QStringLiteral("INIT/Update.ini")), "6\r\n");
}

TEST_F(Actualizacion, MissingPatchSevenStopsAfterSixWithoutRecording)
{
    Servir(QStringLiteral("8"));
    servidor->Publicar(QStringLiteral("Parche6.zip"), Zip({{QStringLiteral("seis.txt"), "6"}}));
    servidor->Publicar(QStringLiteral("Parche8.zip"), Zip({{QStringLiteral("ocho.txt"), "8"}}));
    Actualizar();
    EXPECT_EQ(cliente.Leer(QStringLiteral("seis.txt")), "6");
    EXPECT_FALSE(cliente.Existe(QStringLiteral("ocho.txt")));
    EXPECT_EQ(servidor->Peticiones(3).size(), 3);  // VEREXE, 6, 7
    ExpectDetenida(kErrorConexion, "5\r\n");
}

TEST_F(Actualizacion, StopsWhenTheServerClosesInTheMiddleOfABody)
{
    Origen origen("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n" + QByteArray(5000, 'x'));
    Servir(QStringLiteral("6"),
           QStringLiteral("location = /Parches/Parche6.zip { proxy_pass http://127.0.0.1:%1; }").arg(origen.Puerto()));
    Actualizar();
    ExpectDetenida(kErrorConexion, "5\r\n");
}

TEST_F(Actualizacion, TheCloseAreaWorksWhileAPatchDownloads)
{
    const auto origen = ServirLento(10000);
    f = std::make_unique<Formulario>(cliente.Carpeta());
    frmMain& w = *f->form;
    // Clicks the close area once the body has begun to arrive.
    bool enDescarga = false;
    QTimer reloj;
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        if (w.RutaParche.isEmpty())
            return;
        QThread::msleep(100);  // some of the body is on its way
        reloj.stop();
        enDescarga = !w.DescargaTerminada;
        QTest::mouseClick(w.Image3, Qt::LeftButton, {}, QPoint(5, 5));
    });
    reloj.start(20);
    // The real ending leaves at once; here the wait must be released by hand.
    QObject::connect(w.Image3, &Image::Click, [&] { w.DescargaTerminada = w.DescargaFallida = true; });
    contestador = std::make_unique<Contestador>(QMessageBox::No);
    f->Actualizar();
    EXPECT_TRUE(enDescarga);
    EXPECT_EQ(f->finales, 1);
    EXPECT_FALSE(contestador->Vista().vista);
    EXPECT_EQ(cliente.Leer(QStringLiteral("INIT/Update.ini")), "5\r\n");
    EXPECT_TRUE(RestosEnInit().isEmpty()) << RestosEnInit().join(QLatin1Char(' ')).toStdString();  // the body went
}

TEST_F(Actualizacion, ABodyWithoutContentLengthCountsBytes)
{
    const QByteArray zip = Zip({{QStringLiteral("sin-largo.bin"), QByteArray(3000, 's')}}, true);
    Origen origen("HTTP/1.0 200 OK\r\nContent-Type: application/zip\r\n\r\n" + zip);
    Servir(QStringLiteral("6"),
           QStringLiteral("location = /Parches/Parche6.zip { proxy_pass http://127.0.0.1:%1; }").arg(origen.Puerto()));
    Actualizar();
    EXPECT_TRUE(f->form->Inet1->GetHeader(QStringLiteral("Content-length")).isEmpty());
    EXPECT_EQ(f->form->ProgressBar1->Max(), 0);
    EXPECT_EQ(barra.back(), QStringLiteral("[%1 KB Descargados.]").arg(zip.size() / 1024));
    EXPECT_EQ(barra.front(), QStringLiteral("[1 KB Descargados.]"));
    EXPECT_EQ(cliente.Leer(QStringLiteral("sin-largo.bin")), QByteArray(3000, 's'));
    EXPECT_EQ(cliente.Leer(QStringLiteral("INIT/Update.ini")), "6\r\n");
}

TEST_F(Actualizacion, APatchThatIsNotAZipIsNotRecorded)
{
    Servir(QStringLiteral("6"));
    servidor->Publicar(QStringLiteral("Parche6.zip"), "<html>mantenimiento</html>");
    Actualizar();
    ExpectDetenida(kErrorAplicar, "5\r\n");
}

TEST_F(Actualizacion, AZipSlipMemberRefusesThePatch)
{
    Servir(QStringLiteral("6"));
    servidor->Publicar(QStringLiteral("Parche6.zip"),
                       Zip({{QStringLiteral("bueno.txt"), "b"}, {QStringLiteral("../fuera.txt"), "x"}}));
    Actualizar();
    ExpectDetenida(kErrorAplicar, "5\r\n");
    EXPECT_FALSE(cliente.Existe(QStringLiteral("bueno.txt")));
    EXPECT_FALSE(QFile::exists(QDir(cliente.Carpeta()).filePath(QStringLiteral("../fuera.txt"))));
}

TEST_F(Actualizacion, ALeftoverPartialArchiveIsEmptiedFirst)
{
    // Larger than the new archive: kept bytes would break it.
    cliente.Escribir(QStringLiteral("INIT/Parche6.zip"), QByteArray(100000, 'X'));
    Servir(QStringLiteral("6"));
    servidor->Publicar(QStringLiteral("Parche6.zip"), Zip({{QStringLiteral("seis.txt"), "6"}}));
    Actualizar();
    EXPECT_EQ(cliente.Leer(QStringLiteral("seis.txt")), "6");
    EXPECT_EQ(cliente.Leer(QStringLiteral("INIT/Update.ini")), "6\r\n");
    EXPECT_TRUE(RestosEnInit().isEmpty());
}

// A picture that cannot be loaded stops the update before it asks the server.
TEST_F(Actualizacion, AMissingPictureStopsTheUpdate)
{
    for (const char* imagen : {"Graficos/Interfaces/Botones/BotonActualizarNormal.bmp",
                               "Graficos/Interfaces/Update.jpg"}) {
        SCOPED_TRACE(imagen);
        const QString ruta = cliente.Ruta(QString::fromLatin1(imagen));
        const QByteArray guardada = cliente.Leer(QString::fromLatin1(imagen));
        QFile::remove(ruta);
        cliente.Escribir(QStringLiteral("INIT/Update.ini"), "5\r\n");
        Servir(QStringLiteral("6"));
        servidor->Publicar(QStringLiteral("Parche6.zip"), Zip({{QStringLiteral("seis.txt"), "6"}}));
        Actualizar();
        ExpectDetenida(QString::fromUtf8("Error al cargar la imagen %1, actualización abortada.").arg(imagen),
                       "5\r\n");
        EXPECT_EQ(Log().front(), QStringLiteral("Error al cargar la imagen %1.").arg(imagen));
        EXPECT_TRUE(servidor->Peticiones().isEmpty());
        EXPECT_FALSE(cliente.Existe(QStringLiteral("seis.txt")));
        cliente.Escribir(QString::fromLatin1(imagen), guardada);
    }
}

TEST_F(Actualizacion, APictureLostDuringADownloadStopsTheUpdate)
{
    const auto origen = ServirLento(300);
    const QString boton = QStringLiteral("Graficos/Interfaces/Botones/BotonActualizarNormal.bmp");
    f = std::make_unique<Formulario>(cliente.Carpeta());
    frmMain& w = *f->form;
    QTimer reloj;
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        if (w.RutaParche.isEmpty())
            return;
        reloj.stop();
        QFile::remove(cliente.Ruta(boton));
        QTest::mouseMove(&w, QPoint(100, 170));  // the form reloads the normal picture
    });
    reloj.start(20);
    contestador = std::make_unique<Contestador>(QMessageBox::No);
    f->Actualizar();
    ExpectDetenida(QString::fromUtf8("Error al cargar la imagen %1, actualización abortada.").arg(boton), "5\r\n");
    EXPECT_FALSE(cliente.Existe(QStringLiteral("lento.bin")));
}

// Failures before any patch is fetched: each stops with its own red line.
TEST_F(Actualizacion, StopsBeforeDownloadingWhenTheLevelCannotBeKnown)
{
    const QString errorServidor = QString::fromUtf8("Error al consultar la versión del servidor, actualización abortada.");
    const QString errorNumero = QString::fromUtf8("Error en el número de versión del servidor, actualización abortada.");
    const QString errorLocal =
        QString::fromUtf8("Error al leer el número de parche local (INIT/Update.ini), actualización abortada.");
    const QString errorRango =
        QString::fromUtf8("Error en el número de parches (fuera de rango), actualización abortada.");
    struct Caso {
        const char* nombre;
        std::function<void(Actualizacion&)> preparar;
        QString linea;
        QByteArray nivel;
    } casos[] = {
        {"missing level file", [](Actualizacion& t) {
             QFile::remove(t.cliente.Ruta(QStringLiteral("INIT/Update.ini")));
             t.Servir(QStringLiteral("6"));
         }, errorLocal, QByteArray()},
        {"level file not a number", [](Actualizacion& t) {
             t.cliente.Escribir(QStringLiteral("INIT/Update.ini"), "cinco\r\n");
             t.Servir(QStringLiteral("6"));
         }, errorLocal, "cinco\r\n"},
        {"VEREXE not a number", [](Actualizacion& t) { t.Servir(QStringLiteral("seis")); }, errorNumero, "5\r\n"},
        {"VEREXE beyond 16 bits", [](Actualizacion& t) { t.Servir(QStringLiteral("40000")); }, errorNumero, "5\r\n"},
        {"difference beyond 16 bits", [](Actualizacion& t) {
             t.cliente.Escribir(QStringLiteral("INIT/Update.ini"), "-32768\r\n");
             t.Servir(QStringLiteral("32767"));
         }, errorRango, "-32768\r\n"},
        {"VEREXE missing (404)", [](Actualizacion& t) { t.Servir(QString()); }, errorServidor, "5\r\n"},
        {"untrusted certificate", [](Actualizacion& t) {
             t.Servir(QStringLiteral("6"));
             t.cliente.Configurar(t.servidor->Base(), false);
         }, errorServidor, "5\r\n"},
        {"plain http base URL", [](Actualizacion& t) {
             t.Servir(QStringLiteral("6"));
             t.cliente.Configurar(QStringLiteral("http://127.0.0.1:%1/").arg(t.servidor->Puerto()));
         }, errorServidor, "5\r\n"},
        {"connection refused", [](Actualizacion& t) {
             t.Servir(QStringLiteral("6"));
             t.cliente.Configurar(QStringLiteral("https://127.0.0.1:%1/").arg(PuertoLibre()));
         }, errorServidor, "5\r\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        cliente.Escribir(QStringLiteral("INIT/Update.ini"), "5\r\n");
        c.preparar(*this);
        servidor->Publicar(QStringLiteral("Parche6.zip"), Zip({{QStringLiteral("seis.txt"), "6"}}));
        Actualizar();
        ExpectDetenida(c.linea, c.nivel);
        EXPECT_EQ(Log().front(), kBuscando);
        for (const QString& p : servidor->Peticiones())
            EXPECT_FALSE(p.contains(QStringLiteral("Parche6"))) << p.toStdString();
        EXPECT_FALSE(cliente.Existe(QStringLiteral("seis.txt")));
    }
}

}  // namespace
