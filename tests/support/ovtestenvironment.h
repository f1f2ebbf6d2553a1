#pragma once

#include <QLocale>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

namespace OvTest {

/// Gives the process a home folder and settings of its own, the C locale, UTC, the offscreen
/// platform and a ":/default.conf". Create it before the application object.
class Environment
{
public:
    Environment();
    ~Environment();

private:
    QTemporaryDir m_home;
};

/// Makes a locale the default for as long as it lives.
class ScopedLocale
{
public:
    explicit ScopedLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

/// Counts, for as long as it lives, the messages that contain a text, and passes every message on
/// to Qt Test as before. Qt Test of Qt 5 cannot say that a message came more often than expected.
class MessageCounter
{
public:
    explicit MessageCounter(const QString &text);
    ~MessageCounter();

    int count() const { return m_count; }

private:
    static void count(QtMsgType type, const QMessageLogContext &context, const QString &message);

    const QString m_text;
    const QtMessageHandler m_previous;
    int m_count = 0;
};

/// The content of a file; empty when it cannot be read.
QByteArray readFile(const QString &path);

/// Writes a file, with the folders that lead to it, and returns \a path. A failure ends the test program.
QString writeFile(const QString &path, const QByteArray &content);

} // namespace OvTest
