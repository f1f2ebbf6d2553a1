#include "core/device/accessories/ovtrivecdevice.h"

#include "core/values/ovxml.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <memory>

namespace {

constexpr int Unknown = -1;

int toIntOrUnknown(const QVariant &value)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? number : Unknown;
}

QString twoDigits(signed char selector)
{
    return QStringLiteral("%1").arg(int(selector), 2, 10, QLatin1Char('0'));
}

} // namespace

OvTrivecDevice::OvTrivecDevice(const QHostAddress &address, quint16 port, QObject *parent)
    : QObject(parent)
    , m_address(address)
    , m_port(port)
    , m_network(new QNetworkAccessManager(this))
{
}

short OvTrivecDevice::getActiveAntenna()
{
    // From the analyser outwards: the ports chosen so far number the switch of the next stage.
    int position = 0;
    for (const Stage stage : {ThirdStage, SecondStage, FirstStage}) {
        const int ports = maxPortsForSelector(stage);
        if (ports <= 0)
            continue;
        const int port = getSelectedPort(qint8(stage + position));
        if (port < 0 || port >= ports)
            return Unknown;
        position = position * ports + port;
    }
    return short(position);
}

bool OvTrivecDevice::activateAntenna(short antenna)
{
    const auto portsOf = [this](Stage stage) { return qMax(1, maxPortsForSelector(stage)); };
    int antennasBehind = portsOf(ThirdStage) * portsOf(SecondStage) * portsOf(FirstStage);
    if (antenna < 0 || antenna >= antennasBehind)
        return false;

    bool ok = true;
    for (const Stage stage : {ThirdStage, SecondStage, FirstStage}) {
        const int position = antenna / antennasBehind;
        antennasBehind /= portsOf(stage);
        if (maxPortsForSelector(stage) > 0)
            ok &= setPort(qint8(stage + position), qint8(antenna / antennasBehind % portsOf(stage)));
    }
    return ok;
}

int OvTrivecDevice::getRotationMode()
{
    return toIntOrUnknown(getObjectState(QStringLiteral("rotation")));
}

bool OvTrivecDevice::activateRotation(bool enabled)
{
    return get(QStringLiteral("autorotate.cgi"), QStringLiteral("automode=%1").arg(int(enabled)));
}

bool OvTrivecDevice::disableRotation()
{
    return activateRotation(false);
}

QString OvTrivecDevice::getSwitchConfiguration()
{
    return getObjectState(QStringLiteral("config")).toString();
}

int OvTrivecDevice::maxPortsForSelector(signed char selector)
{
    const int stageIndex = quint8(selector) / SecondStage;
    return toIntOrUnknown(getSwitchConfiguration().split(QLatin1Char(',')).value(stageIndex));
}

int OvTrivecDevice::getSelectedPort(signed char selector)
{
    return toIntOrUnknown(getObjectState(QStringLiteral("switch%1").arg(twoDigits(selector))));
}

bool OvTrivecDevice::setPort(signed char selector, signed char port)
{
    if (port < 0 || port >= maxPortsForSelector(selector))
        return false;
    if (m_statusValid && getSelectedPort(selector) == port)
        return true;
    return get(QStringLiteral("select.cgi"),
               QStringLiteral("switch=%1&port=%2").arg(twoDigits(selector), QString::number(port)));
}

QVariant OvTrivecDevice::getObjectState(const QString &name)
{
    if (name == QLatin1String("config")) {
        const bool large = QCoreApplication::applicationName().contains(QLatin1String("_16"));
        return large ? QStringLiteral("16,4") : QStringLiteral("8,2");
    }
    if (!m_statusValid)
        updateStatusXml();
    return m_status.value(name);
}

bool OvTrivecDevice::updateStatusXml()
{
    QByteArray page;
    QDomDocument document;
    if (!get(QStringLiteral("status.xml"), QString(), &page) || !Ov::setXmlContent(document, page))
        return false;
    const QDomNode response = Ov::firstDescendant(document, QStringLiteral("response"));
    if (!response.hasChildNodes())
        return false;

    for (QDomElement value = response.firstChildElement(); !value.isNull(); value = value.nextSiblingElement())
        m_status.insert(value.tagName(), value.text());
    m_statusValid = true;
    return true;
}

QNetworkRequest OvTrivecDevice::makeRequest(const QString &path, const QString &query)
{
    m_statusValid = false;

    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(m_address.toString());
    if (m_port != 0)
        url.setPort(m_port);
    url.setPath(QLatin1Char('/') + path);
    if (!query.isEmpty())
        url.setQuery(query);
    return QNetworkRequest(url);
}

bool OvTrivecDevice::waitForReply(QNetworkReply *reply, int msecs)
{
    if (!reply->isFinished()) {
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(msecs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (reply->isFinished())
        return reply->error() == QNetworkReply::NoError;
    reply->abort();
    return false;
}

bool OvTrivecDevice::get(const QString &path, const QString &query, QByteArray *body)
{
    const std::unique_ptr<QNetworkReply> reply(m_network->get(makeRequest(path, query)));
    if (!waitForReply(reply.get()))
        return false;
    if (body)
        *body = reply->readAll();
    return true;
}

#include "moc_ovtrivecdevice.cpp"
