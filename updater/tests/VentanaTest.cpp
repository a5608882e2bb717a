// The window without a server: log panel, caption, pictures, closing, sound.
#include "Cliente.h"
#include "Ventana.h"
#include "modUnzip.h"
#include "platform/PlaySound.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Samples one pixel of the label's picture; the tests compare it with Cliente::kNormal or
// kRollOver to tell which button picture is shown.
QColor ColorDe(const QLabel* imagen)
{
    return imagen->pixmap().toImage().pixelColor(5, 5);
}

// 690 characters with no line end stay under 700, so the next line is kept (690 + 20 + 2 = 712);
// only the third append, with 712 already past the limit, empties the panel before writing.
TEST(Ventana, LogPanelEmptiesOnlyAfterPassing700Characters)
{
    Cliente cliente;
    Formulario f(cliente.Carpeta());
    RichTextBox& panel = *f.form->RichTextBox1;
    AgregarTexto(*f.form, QString(690, QLatin1Char('x')), 255, 255, 255, true, false, true);
    ASSERT_EQ(panel.Text().size(), 690);
    AgregarTexto(*f.form, QString(20, QLatin1Char('y')), 200, 200, 200, true, false, false);
    EXPECT_EQ(panel.Text().size(), 712);  // the line end counts as two
    EXPECT_TRUE(panel.Text().endsWith(QString(20, QLatin1Char('y')) + QStringLiteral("\r\n")));
    AgregarTexto(*f.form, QStringLiteral("Descarga iniciada."), 0, 255, 0, true, false, false);
    EXPECT_EQ(panel.Text(), QStringLiteral("Descarga iniciada.\r\n"));
    // The document holds a plain line feed, while Text() reports each line end as a carriage
    // return and line feed.
    EXPECT_EQ(panel.toPlainText(), QStringLiteral("Descarga iniciada.\n"));
}

TEST(Ventana, EachLineKeepsItsColourAndSetsTheCaption)
{
    Cliente cliente;
    Formulario f(cliente.Carpeta());
    // The caption is only set by the first append, not when the window opens.
    EXPECT_NE(f.form->windowTitle(), QStringLiteral("Autoupdate Dravel, v1.0"));
    AgregarTexto(*f.form, QStringLiteral("blanca"), 255, 255, 255, true, false, false);
    EXPECT_EQ(f.form->windowTitle(), QStringLiteral("Autoupdate Dravel, v1.0"));
    AgregarTexto(*f.form, QStringLiteral("roja cursiva"), 255, 0, 0, false, true, false);
    // The last argument set leaves the line open, so the next append continues it and the panel
    // shows three lines rather than four.
    AgregarTexto(*f.form, QStringLiteral("sin salto "), 0, 0, 255, true, false, true);
    AgregarTexto(*f.form, QStringLiteral("siguiente"), 0, 255, 0, true, false, false);
    const auto l = Lineas(*f.form->RichTextBox1);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].texto, QStringLiteral("blanca"));
    EXPECT_EQ(l[0].color, QColor(255, 255, 255));
    EXPECT_TRUE(l[0].negrita);
    EXPECT_EQ(l[1].color, QColor(255, 0, 0));
    EXPECT_FALSE(l[1].negrita);
    EXPECT_TRUE(l[1].cursiva);
    EXPECT_EQ(l[2].texto, QStringLiteral("sin salto siguiente"));
    // The open line is closed by the append that continues it, so the text ends with exactly one
    // line end per line.
    EXPECT_EQ(f.form->RichTextBox1->Text(),
              QStringLiteral("blanca\r\nroja cursiva\r\nsin salto siguiente\r\n"));
}

TEST(Ventana, ShowsItsControlsAsDesigned)
{
    Cliente cliente;
    Formulario f(cliente.Carpeta());
    frmMain& w = *f.form;
    EXPECT_EQ(w.size(), QSize(353, 195));
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w.RichTextBox1->geometry(), QRect(16, 40, 313, 65));
    EXPECT_EQ(w.ProgressBar1->geometry(), QRect(23, 118, 304, 22));
    EXPECT_EQ(w.ProgressBar1->Text(), QStringLiteral("[0% Completado]"));
    // The progress bar and size label stay hidden until something shows them; a window that has
    // only opened shows neither.
    EXPECT_FALSE(w.ProgressBar1->isVisible());
    EXPECT_EQ(w.Image1->geometry(), QRect(232, 155, 102, 28));
    EXPECT_EQ(w.Image3->geometry(), QRect(320, 0, 33, 25));
    EXPECT_FALSE(w.LSize->isVisible());
    EXPECT_EQ(w.LSize->text(), QStringLiteral("0 MBs de 0 MBs"));
    EXPECT_TRUE(w.RichTextBox1->Text().isEmpty());
}

TEST(Ventana, ButtonRollsOverUnderTheMouse)
{
    Cliente cliente;
    Formulario f(cliente.Carpeta());
    EXPECT_EQ(ColorDe(f.form->Image1), Cliente::kNormal);
    // Point (20, 10) lies inside Image1, and (100, 170) on the form lies to its left, so the
    // picture switches and then switches back.
    QTest::mouseMove(f.form->Image1, QPoint(20, 10));
    EXPECT_EQ(ColorDe(f.form->Image1), Cliente::kRollOver);
    QTest::mouseMove(f.form.get(), QPoint(100, 170));
    EXPECT_EQ(ColorDe(f.form->Image1), Cliente::kNormal);
}

TEST(Ventana, MissingPictureIsLoggedOnceAndNothingElseHappens)
{
    Cliente cliente;
    QFile::remove(cliente.Ruta(QStringLiteral("Graficos/Interfaces/Update.jpg")));
    QFile::remove(cliente.Ruta(QStringLiteral("Graficos/Interfaces/Botones/BotonActualizarRollOver.bmp")));
    Formulario f(cliente.Carpeta());
    // Three hover cycles still give only two error lines, so each missing picture is logged once,
    // not on every hover.
    for (int i = 0; i < 3; ++i) {
        QTest::mouseMove(f.form->Image1, QPoint(20 + i, 10));
        QTest::mouseMove(f.form.get(), QPoint(100 + i, 170));
    }
    const auto l = Lineas(*f.form->RichTextBox1);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].texto, QStringLiteral("Error al cargar la imagen Graficos/Interfaces/Update.jpg."));
    EXPECT_EQ(l[0].color, QColor(255, 0, 0));
    EXPECT_EQ(l[1].texto,
              QStringLiteral("Error al cargar la imagen Graficos/Interfaces/Botones/BotonActualizarRollOver.bmp."));
    EXPECT_EQ(ColorDe(f.form->Image1), Cliente::kNormal);
    // A missing picture neither changes the button's normal look nor ends the window.
    EXPECT_EQ(f.finales, 0);
}

TEST(Ventana, CloseAreaAndClosingTheWindowEndTheProgram)
{
    Cliente cliente;
    Formulario a(cliente.Carpeta());
    // Image3 sits at the window's top right corner and acts as the close area; one click counts
    // exactly one end.
    QTest::mouseClick(a.form->Image3, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(a.finales, 1);
    Formulario b(cliente.Carpeta());
    // Closing the window directly also counts one end; each Formulario has its own counter.
    b.form->close();
    EXPECT_EQ(b.finales, 1);
}

TEST(Sonido, PlaysAWavToItsEnd)
{
    Cliente cliente;
    // A zero result means the sound was played, and a nonzero one means it was refused, as with a
    // file that does not exist.
    EXPECT_EQ(PlaySound(cliente.Ruta(QStringLiteral("Wav/Revision.wav")), SND_FILENAME), 0);
    EXPECT_NE(PlaySound(cliente.Ruta(QStringLiteral("Wav/NoExiste.wav")), SND_FILENAME), 0);
    // A named pipe is no sound: refused at once, not waited on.
    cliente.Tuberia(QStringLiteral("Wav/Revision.wav"));
    EXPECT_NE(PlaySound(cliente.Ruta(QStringLiteral("Wav/Revision.wav")), SND_FILENAME), 0);
}

}  // namespace

namespace {

// The program itself, copied into a client folder, starts and waits for the
// user (it ends only by the close area, closing the window or an update).
TEST(Programa, StartsFromTheClientFolderAndWaits)
{
    Cliente cliente;
    const QString exe = cliente.Ruta(QStringLiteral("Zelvo"));
    // The built program is copied into the client folder, so it runs from there, as it would for a
    // user.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZELVO_EXE), exe));
    QProcess zelvo;
    zelvo.setProcessChannelMode(QProcess::ForwardedChannels);
    zelvo.setWorkingDirectory(QDir::tempPath());  // its folder is its own, not the current one
    zelvo.start(exe, {});
    ASSERT_TRUE(zelvo.waitForStarted(5000));
    // Still running after 700 ms counts as waiting; if it ended early, its exit code goes into the
    // failure message.
    EXPECT_FALSE(zelvo.waitForFinished(700)) << "ended with " << zelvo.exitCode();
    // The process is terminated and waited on, so it does not outlive the test.
    zelvo.terminate();
    zelvo.waitForFinished(5000);
}

}  // namespace
