#pragma once

#include <QLocale>
#include <QTemporaryDir>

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

/// The content of a file; empty when it cannot be read.
QByteArray readFile(const QString &path);

/// Writes a file, with the folders that lead to it, and returns \a path. A failure ends the test program.
QString writeFile(const QString &path, const QByteArray &content);

} // namespace OvTest
