#include "Runtime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#ifndef ZELVO_VERSION_MAJOR
#define ZELVO_VERSION_MAJOR 1
#define ZELVO_VERSION_MINOR 0
#endif

void DoEvents()
{
    // A loop over hundreds of thousands of small pieces calls this for each:
    // polling at most every few milliseconds keeps the window just as
    // responsive without spending the loop's time in the event dispatcher.
    static QElapsedTimer ultimo;
    if (ultimo.isValid() && ultimo.elapsed() < 5)
        return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    ultimo.start();
}

void WaitEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void WaitEventsFor(int ms)
{
    QEventLoop pausa;
    QTimer::singleShot(ms, &pausa, &QEventLoop::quit);
    pausa.exec();
}

QString AppPath()
{
    return QCoreApplication::applicationDirPath();
}

int AppMajor()
{
    return ZELVO_VERSION_MAJOR;
}

int AppMinor()
{
    return ZELVO_VERSION_MINOR;
}

bool ShellExecute(const QString& file, const QString& parameters, const QString& folder)
{
    const QStringList argumentos = QProcess::splitCommand(parameters);
    return QProcess::startDetached(file, argumentos, folder);
}
