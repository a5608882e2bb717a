#include "Runtime.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#ifndef ZELVO_VERSION_MAJOR
#define ZELVO_VERSION_MAJOR 1
#define ZELVO_VERSION_MINOR 0
#endif

void DoEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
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

void ShellExecute(const QString& file, const QString& parameters, const QString& folder)
{
    const QStringList argumentos = QProcess::splitCommand(parameters);
    QProcess::startDetached(file, argumentos, folder);
}
