/*
 * Cuts a test process off from the machine it runs on, counts log messages, and reads and writes
 * whole files. Environment changes environment variables that Qt and the C library read later, so
 * it has to exist before whatever depends on them. MessageCounter puts itself in front of the
 * installed message handler and passes messages on to it.
 */
#include "tests/support/ovtestenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <ctime>

// Q_INIT_RESOURCE must be used outside any namespace.
static void loadDefaultSettings()
{
    Q_INIT_RESOURCE(default);
}

namespace OvTest {

namespace {

// A message handler is a plain function that gets no object, so the static count() finds its
// counter here.
MessageCounter *activeCounter = nullptr;

} // namespace

MessageCounter::MessageCounter(const QString &text)
    : m_text(text)
    , m_previous(qInstallMessageHandler(&MessageCounter::count))
{
    activeCounter = this;
}

MessageCounter::~MessageCounter()
{
    activeCounter = nullptr;
    qInstallMessageHandler(m_previous);
}

void MessageCounter::count(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    MessageCounter *counter = activeCounter;
    if (!counter)
        return;
    // Adds 1 for a message that holds the text, however often the text occurs in it.
    counter->m_count += int(message.contains(counter->m_text));
    counter->m_previous(type, context, message);
}

Environment::Environment()
{
    if (!m_home.isValid())
        qFatal("Cannot create a temporary home folder");

    const QByteArray home = QFile::encodeName(m_home.path());
    qputenv("HOME", home);
    qputenv("XDG_RUNTIME_DIR", home);
    // The logging rules of the shell would change which messages a test sees.
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "LANGUAGE", "http_proxy",
                             "QT_LOGGING_RULES", "QT_LOGGING_CONF"})
        qunsetenv(name);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("TZ", "UTC");
    // Makes the C library take up the TZ set just above.
    tzset();
    QLocale::setDefault(QLocale::c());

    QCoreApplication::setOrganizationName(QStringLiteral("OvTests"));
    QCoreApplication::setApplicationName(QStringLiteral("OvTest"));
    loadDefaultSettings();
}

Environment::~Environment() = default;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // An unreadable file and an empty one give the same result.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // The flush hands buffered bytes to the system, so that a write error shows here and not
    // unnoticed in the destructor.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.flush())
        qFatal("Cannot write %s", qPrintable(path));
    return path;
}

} // namespace OvTest
