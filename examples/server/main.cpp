// Publishes a simulated analyser on the network. docs/server.md says how to write the configuration
// file and a users file; without a user nobody can log in.

#include "core/device/virtual/ovpreviewvorantixdevice.h"
#include "core/network/server/ovtcpserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdlib>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Ovrenta"));
    QCoreApplication::setApplicationName(QStringLiteral("server"));

    const QCommandLineOption address(QStringLiteral("address"), QObject::tr("Listen on <address> instead of loopback."),
                                     QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QObject::tr("Listen on <port>."), QStringLiteral("port"),
                                  QString::number(OvTcpServer::DefaultPort));
    QCommandLineParser parser;
    parser.setApplicationDescription(QObject::tr("Publishes a simulated analyser."));
    parser.addHelpOption();
    parser.addOptions({address, port});
    parser.addPositionalArgument(QStringLiteral("configuration"), QObject::tr("The server's INI file."));
    parser.process(application);

    const quint16 portNumber = parser.value(port).toUShort();
    if (parser.positionalArguments().size() != 1 || portNumber == 0)
        parser.showHelp(EXIT_FAILURE);

    OvTcpServer server;
    const QString configuration = parser.positionalArguments().constFirst();
    if (!server.loadConfigFile(configuration)) {
        qCritical("Cannot read the configuration %s", qPrintable(configuration));
        return EXIT_FAILURE;
    }
    server.setServerAddress(parser.value(address));
    server.setServerPort(portNumber);

    auto *device = new OvPreviewVorantixDevice(VorantixZUK4);
    device->setNoiseLevel(-95.0, 3.0);
    device->setSignal(OvFrequency(940, OvFrequency::MHz), -40.0, OvFrequency(6, OvFrequency::MHz));
    device->setVariable(OvVar::SweepTime, 1000.0f);
    server.connectDevice(device);

    QObject::connect(&server, &OvTcpServer::toggleShutdown, &application, &QCoreApplication::quit);
    if (!server.startListening()) {
        qCritical("Cannot listen: %s", qPrintable(server.errorString()));
        return EXIT_FAILURE;
    }
    qInfo("Listening on %s, port %d", qPrintable(server.serverAddress().toString()), server.serverPort());
    return QCoreApplication::exec();
}
