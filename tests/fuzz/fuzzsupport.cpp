/*
 * Gives a fuzz process a closed environment before any harness code runs. The environment
 * variables and the message handler are set first, then a single application object is built. The
 * file helpers place their files in the same temporary folder that the variables name, and a
 * failed write ends the process just as a broken check does.
 */
#include "tests/fuzz/fuzzsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QTemporaryDir *home()
{
    static QTemporaryDir folder;
    return &folder;
}

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

void OvFuzz::initialize(bool gui)
{
    // Never destroyed: the harness ends with the process, after the libraries' own static objects.
    static QCoreApplication *application = nullptr;
    if (application)
        return;
    qputenv("HOME", home()->path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home()->filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home()->filePath(QStringLiteral("data")).toUtf8());
    qputenv("TZ", "UTC");
    qInstallMessageHandler(dropMessage);
    // Qt keeps references to argc and argv for as long as the application object exists, so both
    // must be static.
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    if (gui) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application = new QApplication(argc, argv);
    } else {
        application = new QCoreApplication(argc, argv);
    }
    QCoreApplication::setOrganizationName(QStringLiteral("OvFuzz"));
    QCoreApplication::setApplicationName(QStringLiteral("fuzz"));
}

QString OvFuzz::writeFile(const QString &name, const QByteArray &content)
{
    const QString path = home()->filePath(name);
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size(),
            "the temporary file is written");
    return path;
}

QByteArray OvFuzz::readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void OvFuzz::require(bool holds, const char *what)
{
    if (holds)
        return;
    std::fprintf(stderr, "Broken: %s\n", what);
    std::abort();
}

bool OvFuzz::sameBits(double a, double b)
{
    // Unlike ==, this tells 0.0 from -0.0, which differ in the sign bit.
    return std::memcmp(&a, &b, sizeof a) == 0;
}
