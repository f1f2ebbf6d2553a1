#pragma once

#include "core/sweep/ovsweep.h"
#include "report/ovreport_export.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>

#include <memory>

class OvGraphicsScene;
class QProgressDialog;

/// Drives the report machinery from end to end without the host's user interface.
///
/// Both operations write "test.html" into the output folder. Problems go to the log.
class OVREPORT_EXPORT OvZrtTester : public QObject
{
    Q_OBJECT

public:
    explicit OvZrtTester(QObject *parent = nullptr);
    ~OvZrtTester() override;

    /// An existing folder; at first the working directory.
    QString outputDirectory() const;
    void setOutputDirectory(const QString &path);

    /// Runs the template \a templatePath, with the device variables, over the recording of the
    /// same name with ".zdr" for ".zrt". The report is written later, from the event loop.
    /// Returns whether both files loaded; only without the recording does no run start.
    bool testReSerialize(const QString &templatePath);
    /// Generates a template from \a scenes. Returns whether it could be written.
    bool testSceneSetup(const QList<OvGraphicsScene *> &scenes);

public Q_SLOTS:
    void print(const QString &msg);
    /// Writes the report and the images of the OvZrtDocument whose signal calls it.
    void writeReport();
    /// Counts one sweep in the progress dialog.
    void printProcessStatus(OvSweep &sweep);

private:
    bool writeDocument(const QByteArray &xml) const;

    std::unique_ptr<QProgressDialog> m_progress;
    QElapsedTimer m_runTime;
    QString m_outputDirectory = QStringLiteral(".");
};
