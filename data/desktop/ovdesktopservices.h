#pragma once

#include "data/ovdata_export.h"

#include <QStandardPaths>
#include <QStringList>

class QWidget;

/// Dealings with the desktop: standard folders, file dialogs that remember their folder, other programs.
class OVDATA_EXPORT OvDesktopServices
{
public:
    /// Any other value of QStandardPaths::StandardLocation may be cast to this type.
    enum StandardLocation : int {
        DesktopLocation = QStandardPaths::DesktopLocation,
        DocumentsLocation = QStandardPaths::DocumentsLocation,
        FontsLocation = QStandardPaths::FontsLocation,
        ApplicationsLocation = QStandardPaths::ApplicationsLocation,
        MusicLocation = QStandardPaths::MusicLocation,
        MoviesLocation = QStandardPaths::MoviesLocation,
        PicturesLocation = QStandardPaths::PicturesLocation,
        TempLocation = QStandardPaths::TempLocation,
        HomeLocation = QStandardPaths::HomeLocation,
        DataLocation = QStandardPaths::AppLocalDataLocation,
        CacheLocation = QStandardPaths::CacheLocation,
    };

    OvDesktopServices() = delete;

    /// The first directory of \a location that exists, else its first directory; empty if it has none.
    static QString storageLocation(StandardLocation location);

    /// The directory last chosen for the first file type of the dialog \a filter; failing that
    /// \a defaultPath, and failing that the documents directory.
    static QString getFilterLocation(const QString &filter, const QString &defaultPath = QString());

    /// Shows an open or save dialog and remembers the chosen directory. Unless \a path contains a slash,
    /// the dialog starts in getFilterLocation(). Returns the name as chosen, or nothing if cancelled.
    static QString getFilename(bool open, QWidget *parent = nullptr, const QString &caption = QString(),
                               const QString &path = QString(), const QString &filter = QString(),
                               QString *selectedFilter = nullptr);

    /// Starts an auxiliary \a program, detached, through the launcher in the application's directory.
    static void executeOvApplication(const QString &program, const QStringList &arguments = QStringList());

    /// Opens \a file with the desktop's default application. No shell is involved.
    static void shellExecute(const QString &file, const QStringList &arguments = QStringList());
};
