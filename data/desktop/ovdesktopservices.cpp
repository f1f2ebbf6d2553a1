/*
 * Wraps Qt's standard paths, file dialogs and process starts in static functions that share no
 * state but the application settings. A dialog looks up its start folder under the first extension
 * of its filter, and a completed dialog stores the chosen folder under the extension of the chosen
 * file. A later dialog whose filter begins with that extension therefore opens where the earlier
 * one ended.
 */
#include "data/desktop/ovdesktopservices.h"

#include "core/values/ovsettings.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

const QLatin1String Launcher("LaunchShim");

QString dialogPathKey(const QString &extension)
{
    // Upper case makes csv and CSV share one key, Application/DialogPath_CSV, whether the
    // extension comes from a filter or a file name.
    return QLatin1String("Application/DialogPath_") + extension.toUpper();
}

/// "csv" for "Tables (*.csv *.txt);;All files (*)"; empty if the first pattern names no extension.
QString firstExtension(const QString &filter)
{
    const QString entry = filter.section(QLatin1String(";;"), 0, 0);
    const int open = entry.indexOf(QLatin1Char('('));
    const int close = entry.indexOf(QLatin1Char(')'), open + 1);
    if (open < 0 || close < 0)
        return QString();

    const QLatin1String wildcard("*.");
    QString pattern = entry.mid(open + 1, close - open - 1).section(QLatin1Char(' '), 0, 0);
    // The patterns * and *.* stand for files of any type, so no folder can be tied to them.
    if (!pattern.startsWith(wildcard) || pattern.endsWith(QLatin1Char('*')))
        return QString();
    return pattern.remove(wildcard);
}

// If neither exists, sweep.csv counts as a file name and is appended to the filter's folder, while
// exports, having no dot, counts as a folder and is used only when none is remembered. An empty
// path also counts as a folder.
QString dialogStart(const QString &path, const QString &filter)
{
    if (path.contains(QLatin1Char('/')))
        return path;

    const QFileInfo info(path);
    const bool namesDirectory = info.exists() ? info.isDir() : !path.contains(QLatin1Char('.'));
    if (namesDirectory)
        return OvDesktopServices::getFilterLocation(filter, path);
    return OvDesktopServices::getFilterLocation(filter, QString()) + QLatin1Char('/') + path;
}

} // namespace

QString OvDesktopServices::storageLocation(StandardLocation location)
{
    const QStringList directories = QStandardPaths::standardLocations(QStandardPaths::StandardLocation(location));
    for (const QString &directory : directories) {
        if (QFileInfo(directory).isDir())
            return directory;
    }
    return directories.value(0);
}

QString OvDesktopServices::getFilterLocation(const QString &filter, const QString &defaultPath)
{
    if (const QString extension = firstExtension(filter); !extension.isEmpty()) {
        const QString remembered = OvSettings::value(dialogPathKey(extension), QVariant()).toString();
        if (!remembered.isEmpty())
            return remembered;
    }
    return defaultPath.isEmpty() ? storageLocation(DocumentsLocation) : defaultPath;
}

QString OvDesktopServices::getFilename(bool open, QWidget *parent, const QString &caption, const QString &path,
                                       const QString &filter, QString *selectedFilter)
{
    const QString start = dialogStart(path, filter);
    const QString chosen = open ? QFileDialog::getOpenFileName(parent, caption, start, filter, selectedFilter)
                                : QFileDialog::getSaveFileName(parent, caption, start, filter, selectedFilter);
    // Cancelling gives an empty name, which must not overwrite the remembered folder.
    if (!chosen.isEmpty()) {
        const QFileInfo info(chosen);
        OvSettings::setValue(dialogPathKey(info.suffix()), info.absolutePath());
    }
    return chosen;
}

void OvDesktopServices::executeOvApplication(const QString &program, const QStringList &arguments)
{
    const QString launcher = QDir(QCoreApplication::applicationDirPath()).filePath(Launcher);
    // The program's name goes first among the launcher's arguments, but is left out when the
    // launcher itself is requested.
    QProcess::startDetached(launcher, program == Launcher ? arguments : QStringList(program) + arguments);
}

void OvDesktopServices::shellExecute(const QString &file, const QStringList &arguments)
{
    if (arguments.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    else
        QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{file, QStringLiteral("--args")} + arguments);
}
