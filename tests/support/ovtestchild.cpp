/*
 * Runs one test function again in a separate process of the same program, marked by an environment
 * variable, so that a crash or a memory limit there does not touch the parent.
 */
#include "tests/support/ovtestchild.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtDebug>

#include <sys/resource.h>

namespace {

const char ChildVariable[] = "OV_TEST_CHILD";

} // namespace

bool OvTest::isChild()
{
    return qEnvironmentVariableIsSet(ChildVariable);
}

bool OvTest::passesInChild(const char *function, int timeoutMs)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(function)});
    const bool finished = child.waitForFinished(timeoutMs);
    if (!finished) {
        // The second wait collects the killed process, so that its output can be read and the
        // QProcess is not destroyed while running.
        child.kill();
        child.waitForFinished();
    }
    const bool passed = finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (!passed)
        qWarning().noquote() << "the child for" << function << (finished ? "failed" : "timed out") << "after:\n"
                             << QString::fromLocal8Bit(child.readAll().right(4000));
    return passed;
}

bool OvTest::limitAddressSpace(int mebibytes)
{
#if defined(__SANITIZE_ADDRESS__) // GCC
    Q_UNUSED(mebibytes)
    return false;
#elif defined(__has_feature) && __has_feature(address_sanitizer) // Clang
    Q_UNUSED(mebibytes)
    return false;
#else
    // The shift turns mebibytes into bytes: 512 becomes 536,870,912. The hard limit drops too, so
    // an unprivileged process cannot raise it again.
    const rlimit limit{rlim_t(mebibytes) << 20, rlim_t(mebibytes) << 20};
    return setrlimit(RLIMIT_AS, &limit) == 0;
#endif
}
