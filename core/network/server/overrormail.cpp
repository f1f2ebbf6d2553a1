/*
 * Builds an error mail from the operator's settings and a template, stores it as a file and later
 * feeds that file to a mail program. prepare() returns a mail only after the message file has been
 * written, so send() finds both the recipient and the file in place.
 */
#include "core/network/server/overrormail_p.h"

#include "core/network/server/ovserversupport_p.h"
#include "core/values/ovfileio.h"

#include <QFile>
#include <QProcess>
#include <QSettings>

using namespace OvServer;

namespace {
constexpr int MailTimeoutMs = 30000;
}

std::optional<OvErrorMail> OvErrorMail::prepare(const QSettings *settings, const QString &serverAddress,
                                                const QString &message)
{
    const auto path = [settings](const char *name) { return pathIn(settings, ConfigFolder, QLatin1String(name)); };
    const QSettings userData(path("userData"), QSettings::IniFormat);
    // Its '#' comments count as a format error, but the keys are read all the same.
    const QSettings mailConfiguration(path("ssmtp.conf"), QSettings::IniFormat);

    const QString recipient = settingText(&userData, "email");
    const QString sender = settingText(&mailConfiguration, "root");
    // The recipient becomes the program's argument in send(), where a leading '-' could be taken
    // for an option.
    const bool looksLikeOption = recipient.startsWith(QLatin1Char('-'));
    if (recipient.isEmpty() || looksLikeOption || sender.isEmpty())
        return std::nullopt;

    QFile mailTemplate(path("email-vorantix-error.tmpl"));
    if (!mailTemplate.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QString text = decodeText(mailTemplate.readAll());

    const QString location = settingText(&userData, "location");
    const std::pair<const char *, QString> replacements[] = {
        {"###RECEIVER###", recipient},
        {"###SENDER###", sender},
        {"###SUBJECT###", QStringLiteral("%1 - Vorantix device error").arg(location)},
        {"###LOCATION###", location},
        {"###COMPANY###", settingText(&userData, "company")},
        {"###DEPARTMENT###", settingText(&userData, "department")},
        {"###CONTACT###", settingText(&userData, "contact")},
        {"###PHONE###", settingText(&userData, "phone")},
        {"###IP###", serverAddress},
        {"###MESSAGE###", message},
    };
    // The message is filled in last, so a placeholder within its text, such as ###IP###, stays as
    // it is.
    for (const auto &[placeholder, value] : replacements)
        text.replace(QLatin1String(placeholder), value);

    const QString messageFile = path("email-error.tosend");
    // Characters outside Latin-1 do not survive this conversion.
    if (!Ov::writeFileAtomically(messageFile, text.toLatin1()))
        return std::nullopt;
    return OvErrorMail{recipient, messageFile};
}

void OvErrorMail::send(const QString &program) const
{
    QProcess process;
    process.setStandardInputFile(messageFile);
    process.start(program, {recipient});
    // False comes from a program that did not start as well as from one that runs too long. After
    // kill() the second wait lets the program end before the QProcess is destroyed.
    if (!process.waitForFinished(MailTimeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
}
