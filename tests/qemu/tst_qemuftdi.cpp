// The USB link against the FT232 that QEMU emulates: a guest runs ftdi_guest on the freshly built
// libraries while this program plays the analyser on the far end of the chip's serial line.

#include "tests/support/ovtestmain.h"
#include "tests/support/scriptedanalyser.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QVersionNumber>

namespace {

/// Boot, the whole conversation and power-off under TCG take about half a minute on an idle machine.
constexpr int GuestBudgetMs = 300000;
constexpr int InitramfsBudgetMs = 60000;
constexpr int SweepPoints = 1001;
constexpr int PassIntervalMs = 250;
/// Enough passes for the sweeps the guest waits for, and no more: the emulated line and a slowed guest may take them
/// slower than they are sent, and an answer the guest waits for later would queue behind all that are still on the way.
constexpr int Passes = 8;
// Serves both to look for the tools and as the PATH of the script that builds the initramfs, so
// the script finds the same ones the check found. The sbin directories are often absent from an
// ordinary user's PATH.
const QStringList SystemPath{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"),
                             QStringLiteral("/bin")};

/// The newest kernel in /boot whose modules are installed.
QString findKernelVersion()
{
    QVersionNumber newest;
    QString found;
    const QStringList kernels = QDir(QStringLiteral("/boot")).entryList({QStringLiteral("vmlinuz-*")}, QDir::Files);
    for (const QString &kernel : kernels) {
        const QString version = kernel.mid(int(qstrlen("vmlinuz-")));
        const QVersionNumber number = QVersionNumber::fromString(version);
        // Only the leading numbers are compared: "6.1.0-18-amd64" and "6.1.0-21-amd64" both give
        // 6.1.0. With >= the later name in the sorted list wins such a tie, here the one with 21.
        // The result stays empty if no kernel has its modules.
        if (QFile::exists(QStringLiteral("/lib/modules/%1/modules.dep").arg(version)) && number >= newest) {
            newest = number;
            found = version;
        }
    }
    return found;
}

/// One pass from 100 to 200 MHz, as the analyser sends it.
QByteArray pass()
{
    QByteArray bytes;
    // In units of 10 Hz, 10000000 is 100 MHz and a step of 10000 is 100 kHz. The last index is
    // 1000, so the pass ends at 10000000 + 1000 * 10000 = 20000000, which is 200 MHz.
    constexpr quint32 StartTensOfHertz = 10000000;
    constexpr quint32 StepTensOfHertz = 10000;
    for (quint32 i = 0; i < SweepPoints; ++i)
        bytes += ScriptedAnalyser::levelPacket(i, StartTensOfHertz + i * StepTensOfHertz, -100.0f, -60.0f);
    return bytes;
}

/// A small q35 machine under TCG whose FT232 sits on an xHCI bus, with its serial line at \a port.
QStringList qemuArguments(const QString &kernelVersion, const QString &initramfs, const QString &monitor, quint16 port)
{
    // An array of pairs and not a map, because -device occurs twice and the order counts: the xHCI
    // controller has to come before the serial chip that sits on its bus. The host's root is
    // shared read-only, the console goes to the standard output that the test reads, and the
    // monitor socket does not hold up the boot until someone connects.
    const std::pair<const char *, QString> options[] = {
        {"-machine", QStringLiteral("q35,accel=tcg")},
        {"-smp", QStringLiteral("2")},
        {"-m", QStringLiteral("512")},
        {"-display", QStringLiteral("none")},
        {"-serial", QStringLiteral("stdio")},
        {"-monitor", QStringLiteral("unix:%1,server=on,wait=off").arg(monitor)},
        {"-kernel", QStringLiteral("/boot/vmlinuz-%1").arg(kernelVersion)},
        {"-initrd", initramfs},
        {"-append", QStringLiteral("console=ttyS0 quiet panic=-1")},
        {"-virtfs", QStringLiteral("local,path=/,mount_tag=host,security_model=none,readonly=on,multidevs=remap")},
        {"-device", QStringLiteral("qemu-xhci,id=xhci")},
        {"-chardev", QStringLiteral("socket,id=analyser,host=127.0.0.1,port=%1").arg(port)},
        {"-device", QStringLiteral("usb-serial,id=chip,bus=xhci.0,chardev=analyser")},
    };
    // With panic=-1 the kernel reboots at once after a panic, and -no-reboot turns that into the
    // end of QEMU, so a crashed guest does not use up the whole time budget.
    QStringList arguments{QStringLiteral("-nodefaults"), QStringLiteral("-no-reboot")};
    for (const auto &[option, value] : options)
        arguments << QLatin1String(option) << value;
    return arguments;
}

QString quoted(const QString &word)
{
    // Inside single quotes the shell takes everything literally except the quote itself, so each
    // one closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    return QLatin1Char('\'') + QString(word).replace(QLatin1Char('\''), QLatin1String("'\\''")) + QLatin1Char('\'');
}

} // namespace

// A skip in initTestCase() skips the whole test, so drivesEmulatedChip() can rely on both members
// being filled.
class QemuFtdiTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_qemu = QStandardPaths::findExecutable(QStringLiteral("qemu-system-x86_64"));
        if (m_qemu.isEmpty())
            QSKIP("qemu-system-x86_64 is not installed (package qemu-system-x86)");
        for (const char *tool : {"busybox", "modprobe", "cpio", "gzip"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool), SystemPath).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
        }
        m_kernelVersion = findKernelVersion();
        if (m_kernelVersion.isEmpty())
            QSKIP("no kernel with its modules in /boot and /lib/modules (package linux-image-amd64)");
        // Some systems let only root read the kernel image, and QEMU runs with the rights of this
        // user.
        if (!QFileInfo(QStringLiteral("/boot/vmlinuz-%1").arg(m_kernelVersion)).isReadable())
            QSKIP("the kernel in /boot cannot be read by this user");
        // Fails where the checks above skip: the guest program comes from the build itself and not
        // from the machine's packages.
        QVERIFY2(QFileInfo::exists(QStringLiteral(OV_QEMU_GUEST_PROGRAM)), OV_QEMU_GUEST_PROGRAM " has not been built");
    }

    void drivesEmulatedChip()
    {
        // Declared before the QEMU process and so destroyed after it, which keeps the initramfs
        // and the monitor socket in place for as long as QEMU may use them.
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString initramfs = work.filePath(QStringLiteral("guest.cpio.gz"));
        const QString monitorPath = work.filePath(QStringLiteral("monitor"));
        const QString guest = quoted(QStringLiteral(OV_QEMU_GUEST_PROGRAM));

        QProcess make;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"), SystemPath.join(QLatin1Char(':')));
        make.setProcessEnvironment(environment);
        make.setProcessChannelMode(QProcess::MergedChannels);
        // The run without rights comes first, as a separate process, because it gives up root for
        // good. The semicolon starts the second run even if the first fails. The shell then
        // returns the status of the second run only, so a failure of the first shows up as its
        // missing line in the transcript.
        make.start(QStringLiteral(OV_QEMU_MAKE_INITRAMFS),
                   {initramfs, m_kernelVersion, QStringLiteral("sh"), QStringLiteral("-c"),
                    QStringLiteral("%1 --without-rights; %1").arg(guest)});
        const bool made = make.waitForFinished(InitramfsBudgetMs) && make.exitCode() == 0;
        // Ends a script that ran out of time, so that the check below can report whatever it has
        // printed so far.
        if (!made)
            make.kill();
        QVERIFY2(made, make.readAll().constData());

        ScriptedAnalyser analyser(VorantixZUK4);
        // These three agree with pass(): 100 to 200 MHz, a span of 100 MHz.
        analyser.setVariable(OvVar::StartFrequency, 100.0f);
        analyser.setVariable(OvVar::StopFrequency, 200.0f);
        analyser.setVariable(OvVar::SpanFrequency, 100.0f);
        analyser.setSilentAboutFiles(true);
        // The analyser must be listening before QEMU starts, since QEMU connects to this port as a
        // client when it sets up the chip's serial line.
        const quint16 port = analyser.listen();

        QProcess qemu;
        qemu.setProcessChannelMode(QProcess::MergedChannels);
        QStringList transcript;
        QLocalSocket monitor;
        QTimer passes;
        const QByteArray onePass = pass();
        int sent = 0;
        // The first pass leaves one interval after the start, so the eight of them are sent within
        // about two seconds.
        connect(&passes, &QTimer::timeout, this, [&] {
            analyser.send(onePass);
            if (++sent == Passes)
                passes.stop();
        });

        // Answers the guest's requests. In both handshakes the behaviour about files changes
        // before the variable does, so a guest that sees the new value can count on the new
        // behaviour.
        const auto act = [&](const QString &line) {
            if (line == QLatin1String("ovguest: files please")) {
                analyser.setSilentAboutFiles(false);
                analyser.setVariable(OvVar::SweepTime, 1.0f);
            } else if (line == QLatin1String("ovguest: sweeps please")) {
                passes.start(PassIntervalMs);
            } else if (line == QLatin1String("ovguest: silence please")) {
                analyser.setSilentAboutFiles(true);
                analyser.setVariable(OvVar::SweepTime, 2.0f);
            } else if (line == QLatin1String("ovguest: unplug please")) {
                passes.stop();
                monitor.connectToServer(monitorPath);
                // The name is the id that qemuArguments() gives to the usb-serial device, and the
                // two have to stay the same.
                monitor.write("device_del chip\n");
            }
        };
        connect(&qemu, &QProcess::readyRead, this, [&] {
            // One signal may bring several lines or only part of one. An unfinished line stays in
            // the buffer until the rest arrives, and trimming removes the carriage return of the
            // serial console, which would spoil the exact comparisons in act().
            while (qemu.canReadLine()) {
                const QString line = QString::fromUtf8(qemu.readLine()).trimmed();
                transcript.append(line);
                act(line);
            }
        });

        // The wait below also ends when this clock passes the budget. The extra second in its own
        // limit lets that happen first, so a hanging guest is killed and its transcript shown
        // before the test fails.
        QElapsedTimer wall;
        wall.start();
        qemu.start(m_qemu, qemuArguments(m_kernelVersion, initramfs, monitorPath, port));
        QVERIFY2(qemu.waitForStarted(), qPrintable(qemu.errorString()));

        // QEMU ends when the guest powers off; a guest that hangs is ended by the pid of its QEMU.
        QTRY_VERIFY_WITH_TIMEOUT(qemu.state() == QProcess::NotRunning || wall.hasExpired(GuestBudgetMs),
                                 GuestBudgetMs + 1000);
        // Taken before the kill, because afterwards the process is not running in either case.
        const bool ended = qemu.state() == QProcess::NotRunning;
        if (!ended) {
            qemu.kill();
            qemu.waitForFinished();
        }
        const QString seen = transcript.join(QLatin1Char('\n'));
        if (qEnvironmentVariableIsSet("OV_QEMU_TRANSCRIPT"))
            qInfo().noquote() << seen << "\nwall time" << wall.elapsed() << "ms";
        QVERIFY2(ended, qPrintable(QStringLiteral("the guest did not end:\n%1").arg(seen)));

        // What the guest must have seen, in this order.
        const QStringList expected{
            QStringLiteral("open without rights: 3 device not opened: .*Access denied"),
            QStringLiteral("listed serial=\"[^\"]+\" description=\"QEMU USB SERIAL\" ids=403:6001"),
            QStringLiteral("opened in \\d+ ms"),
            QStringLiteral("chip information serial=\"[^\"]+\" description=\"QEMU USB SERIAL\" ids=403:6001"),
            QStringLiteral("device error after open: 0"),
            QStringLiteral("asked again: by information same, by serial same"),
            QStringLiteral("second open: 3 device not opened: .*busy"),
            QStringLiteral("initialisation error: file 0, status 0"),
            QStringLiteral("device errors while silent: 0"),
            QStringLiteral("initialised: .*calibrated to 3900 MHz on 2015-05-17"),
            QStringLiteral("stop frequency 200, set to 150, read back 150"),
            QStringLiteral("\\d+ sweeps, \\d+ whole of 1001 points"),
            QStringLiteral("device errors before unplugging: 0"),
            QStringLiteral("read under way when unplugged: file 100, status 3, \\d+ ms after the error, open no"),
            QStringLiteral("device errors after unplugging: 1, error \\d+ \"input output error\""),
            QStringLiteral("closed in \\d+ ms"),
            QStringLiteral("done"),
        };
        int from = 0;
        for (const QString &fact : expected) {
            const QRegularExpression pattern(QStringLiteral("ovguest: %1.*").arg(fact));
            // The pattern has to match a whole line, hence the .* at its end: "opened in 812 ms as
            // ..." satisfies "opened in \d+ ms". Each search starts at the line of the previous
            // match, so facts that arrive in another order count as missing.
            from = transcript.indexOf(pattern, from);
            QVERIFY2(from >= 0, qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(fact, seen)));
        }
        // A loaded machine may deliver more sweeps than the guest waits for; every one must be whole.
        const QRegularExpressionMatch counted =
            QRegularExpression(QStringLiteral("ovguest: (\\d+) sweeps, (\\d+) whole of")).match(seen);
        QVERIFY(counted.hasMatch());
        // The limit is the number of sweeps the guest waits for before it prints this line.
        QVERIFY2(counted.captured(1).toInt() >= 3, qPrintable(seen));
        // Compares the two numbers as text, so "4 sweeps, 4 whole" passes and "4 sweeps, 3 whole"
        // fails.
        QCOMPARE(counted.captured(2), counted.captured(1));
        // Looks for a whole line, not for part of one. It also catches a second run that printed
        // every fact and still ended with an error.
        QVERIFY2(transcript.contains(QLatin1String("guest exit status 0")), qPrintable(seen));
        QVERIFY2(!analyser.commands().isEmpty(), "the analyser heard nothing");
    }

private:
    QString m_qemu;
    QString m_kernelVersion;
};

OV_TEST_MAIN(QemuFtdiTest)
#include "tst_qemuftdi.moc"
