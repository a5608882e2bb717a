// Runs the tests inside one headless application. HOME points at a private
// folder whose ALSA configuration plays to a null device, so that sounds do
// play on machines without a sound card. The runtime folder (where a Zelvo on
// a disk without locks keeps its lock) is private too, and shared with the
// Zelvos the tests start.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir hogar;
    QFile asoundrc(QDir(hogar.path()).filePath(QStringLiteral(".asoundrc")));
    if (asoundrc.open(QIODevice::WriteOnly))
        asoundrc.write("pcm.!default { type null }\n");
    asoundrc.close();
    qputenv("HOME", hogar.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", hogar.path().toLocal8Bit());
    QTemporaryDir ejecucion;  // made for this user alone, as a runtime folder must be
    qputenv("XDG_RUNTIME_DIR", ejecucion.path().toLocal8Bit());
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
