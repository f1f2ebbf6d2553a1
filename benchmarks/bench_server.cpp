// What it costs the server to push a sweep to many clients, against pushing it to one.

#include "benchmarks/support/ratios.h"
#include "core/network/session/ovserverthread.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "tests/support/ovtestrecording.h"
#include "tests/support/ovtestserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace OvTest;

namespace {

constexpr int PointCount = 1001;

/// Logs a client in and returns a blocking descriptor of it, which the server's event loop does not serve.
int logIn(const ServerSite &site, const QByteArray &name)
{
    const int descriptor = dup(int(site.connect(name)->socket.socketDescriptor()));
    fcntl(descriptor, F_SETFL, 0);
    return descriptor;
}

bool receives(int descriptor, const QByteArray &expected)
{
    QByteArray received(expected.size(), Qt::Uninitialized);
    return recv(descriptor, received.data(), size_t(received.size()), MSG_WAITALL) == received.size()
           && received == expected;
}

/// Timed from the processor's signal until the system has all the bytes; the clients' reading is not.
void push(benchmark::State &state)
{
    ServerSite site;
    QByteArray users;
    for (int i = 0; i < state.range(); ++i)
        users += ServerSite::userEntry("user" + QByteArray::number(i), "ROLE_USER_RO");
    site.write("users.yml", users);
    site.server->reloadUsers();
    site.attach();

    std::vector<int> clients;
    for (int i = 0; i < state.range(); ++i)
        clients.push_back(logIn(site, "user" + QByteArray::number(i)));
    const QList<OvServerThread *> sessions = site.server->findChildren<OvServerThread *>();
    const auto isSending = [](const OvServerThread *session) { return session->socket()->bytesToWrite() > 0; };

    int number = 0;
    for (auto _ : state) {
        OvSweep sweep = recordedSweep(number++ % 100, PointCount);
        QElapsedTimer clock;
        clock.start();
        Q_EMIT site.server->processor()->sweepFinished(sweep);
        while (std::any_of(sessions.begin(), sessions.end(), isSending))
            QCoreApplication::processEvents();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);

        const QByteArray expected = site.server->sweepPackages(sweep);
        if (!std::all_of(clients.begin(), clients.end(), [&](int client) { return receives(client, expected); })) {
            state.SkipWithError("a client has missed a sweep");
            break;
        }
    }
    std::for_each(clients.begin(), clients.end(), close);
}
BENCHMARK(push)->Arg(1)->Arg(50)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

OV_BENCHMARK_MAIN(OvBench::costAtMost("a sweep to 50 clients / to one", "push/50", "push/1", 3))
