/*
 * Covers the choice of a start directory for file dialogs, the starting of programs and the
 * opening of files. Settings and a driven save dialog show which directory is remembered. For
 * programs, shell scripts take the place of the launcher and of xdg-open and log their arguments,
 * so the tests can compare exactly what was passed on.
 */
#include "core/values/ovsettings.h"
#include "data/desktop/ovdesktopservices.h"
#include "tests/support/ovtestmain.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>

using OvTest::readFile;

namespace {

QString home(const QString &name)
{
    return QDir::home().filePath(name);
}

/// Puts a script at \a path that writes its arguments to \a log, each followed by a bar.
void installStandIn(const QString &path, const QString &log)
{
    // The shell's printf repeats its format for each argument, so the two arguments x and y z give
    // "x|y z|". The redirection empties the log first, so it shows the last run only.
    OvTest::writeFile(path, "#!/bin/sh\nprintf '%s|' \"$@\" > '" + log.toLocal8Bit() + "'\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

/// Runs the save dialog and confirms what it proposes, or cancels it.
QString saveAs(const QString &path, bool confirm = true)
{
    // getFilename() blocks until the dialog closes, so the answer is queued beforehand. It runs in
    // the dialog's own event loop, when the dialog is the active modal widget.
    QTimer::singleShot(0, [confirm] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        confirm ? dialog->accept() : dialog->reject();
    });
    return OvDesktopServices::getFilename(false, nullptr, "Save", path, "Reports (*.pdf);;All (*)");
}

} // namespace

class DesktopServicesTest : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    // Has to be a slot, because QDesktopServices calls the handler by its name.
    void openUrl(const QUrl &url) { m_opened = url; }

private Q_SLOTS:
    void findsTheDirectoryOfAFilter_data();
    void findsTheDirectoryOfAFilter();
    void dialogRemembersItsDirectory();
    void startsProgramsThroughTheLauncher();
    void opensFiles();

private:
    QUrl m_opened;
};

void DesktopServicesTest::findsTheDirectoryOfAFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("directory");
    QTest::newRow("first pattern") << "Tables (*.csv *.txt);;All (*)"
                                   << "/given"
                                   << "/tables";
    QTest::newRow("any extension") << "All (*.*);;Tables (*.csv)"
                                   << "/given"
                                   << "/given";
    QTest::newRow("no brackets") << "*.csv"
                                 << "/given"
                                 << "/given";
    QTest::newRow("never used") << "Images (*.png)"
                                << "" << OvDesktopServices::storageLocation(OvDesktopServices::DocumentsLocation);
}

void DesktopServicesTest::findsTheDirectoryOfAFilter()
{
    QFETCH(QString, filter);
    QFETCH(QString, fallback);
    // The key ends in the upper-case extension of the filter's first pattern. "*.csv *.txt"
    // therefore finds /tables, while "*.*" names no extension and a filter without brackets is not
    // read, so both use the fallback.
    OvSettings::setValue("Application/DialogPath_CSV", "/tables");
    QTEST(OvDesktopServices::getFilterLocation(filter, fallback), "directory");
}

void DesktopServicesTest::dialogRemembersItsDirectory()
{
    // A native dialog would not be a Qt widget that the queued answer could find and close.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // mkdir() also fails if the directory exists, so the test needs a home directory without it.
    QVERIFY(QDir::home().mkdir("reports"));
    QCOMPARE(saveAs(home("reports/a.pdf")), home("reports/a.pdf"));
    // Cancelling must not change the remembered directory: the bare name b.pdf in the next call
    // still lands in reports.
    QCOMPARE(saveAs(home("elsewhere.pdf"), false), QString());
    QCOMPARE(saveAs("b.pdf"), home("reports/b.pdf"));
}

void DesktopServicesTest::startsProgramsThroughTheLauncher()
{
    const QString launcher = QCoreApplication::applicationDirPath() + "/LaunchShim";
    // The script lies beside the test program, so it is removed even when a failed comparison
    // leaves the function early.
    const auto removal = qScopeGuard([&] { QFile::remove(launcher); });
    installStandIn(launcher, home("launched"));

    OvDesktopServices::executeOvApplication("viewer", {"a b; $HOME"});
    // The program runs on its own, so the log is polled. Blank, semicolon and $HOME arrive
    // unchanged in one argument, which shows that no shell interprets them.
    QTRY_COMPARE(readFile(home("launched")), "viewer|a b; $HOME|");
    // Asking for the launcher itself starts it directly, without its name as an additional first
    // argument.
    OvDesktopServices::executeOvApplication("LaunchShim", {"x"});
    QTRY_COMPARE(readFile(home("launched")), "x|");
}

void DesktopServicesTest::opensFiles()
{
    QDesktopServices::setUrlHandler("file", this, "openUrl");
    // The # must stay part of the file name and not start a URL fragment.
    OvDesktopServices::shellExecute("/a #1.pdf");
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(m_opened.toLocalFile(), "/a #1.pdf");

    installStandIn(home("bin/xdg-open"), home("opened"));
    // The script's directory goes in front so that it is found before an installed xdg-open.
    qputenv("PATH", home("bin:").toLocal8Bit() + qgetenv("PATH"));
    OvDesktopServices::shellExecute("/a b.kml", {"-x"});
    QTRY_COMPARE(readFile(home("opened")), "/a b.kml|--args|-x|");
}

OV_TEST_MAIN(DesktopServicesTest)
#include "tst_desktopservices.moc"
