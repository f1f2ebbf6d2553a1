/*
 * Shared helpers that turn configuration values, raw bytes and client input into text, paths and
 * numbers the server can use, and that tie devices to command tables and profiles to processors.
 * Both log functions go through escapedForLog() and differ in the extra characters it marks.
 * settingText() is the base of pathIn(). The functions keep no state, so they can be called in any
 * order.
 */
#include "core/network/server/ovserversupport_p.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "core/sweep/profiles/ovprofile.h"

#include <QDir>
#include <QSettings>
#include <QTextCodec>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

/// Whether \a c could break a log line, or move, wipe or reorder what a terminal shows.
bool actsOnLogLine(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029 || (u >= 0x202a && u <= 0x202e)
           || (u >= 0x2066 && u <= 0x2069);
}

QString escapeSequence(QChar c)
{
    switch (c.unicode()) {
    case '\t':
        return QStringLiteral("\\t");
    case '\n':
        return QStringLiteral("\\n");
    case '\v':
        return QStringLiteral("\\v");
    case '\f':
        return QStringLiteral("\\f");
    case '\r':
        return QStringLiteral("\\r");
    default:
        break;
    }
    const bool ascii = c.unicode() < 0x80;
    return (ascii ? QLatin1String("\\x") : QLatin1String("\\u"))
           + QString::number(c.unicode(), 16).rightJustified(ascii ? 2 : 4, QLatin1Char('0'));
}

/// \a text with what acts on a log line escaped, and a backslash before each character of \a marked.
QString escapedForLog(const QString &text, QLatin1String marked)
{
    const auto needsEscape = [marked](QChar c) { return actsOnLogLine(c) || marked.contains(c); };
    if (std::none_of(text.cbegin(), text.cend(), needsEscape))
        return text;

    QString escaped;
    escaped.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (actsOnLogLine(c))
            escaped += escapeSequence(c);
        else if (marked.contains(c))
            escaped += QLatin1Char('\\') + QString(c);
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

namespace OvServer {

QString settingText(const QSettings *settings, const char *key, const QString &fallback)
{
    if (!settings)
        return fallback;
    // A plain value comes back as a list of one entry and passes unchanged, while "a, b" is read
    // as two entries and joined again.
    return settings->value(QLatin1String(key), fallback).toStringList().join(QLatin1String(", "));
}

QString pathIn(const QSettings *settings, const char *folderKey, const QString &name)
{
    return settingText(settings, folderKey) + QDir::separator() + name;
}

QString decodeText(const QByteArray &bytes)
{
    // Built from the bare pointer, the copy ends at the first NUL.
    const QByteArray text(bytes.constData());
    QTextCodec::ConverterState state;
    const QString decoded = QTextCodec::codecForName("UTF-8")->toUnicode(text.constData(), text.size(), &state);
    // remainingChars catches a multi-byte character that is cut off at the end, which invalidChars
    // does not count.
    return state.invalidChars == 0 && state.remainingChars == 0 ? decoded : QString::fromLatin1(text);
}

QString oneLogLine(const QString &text)
{
    return escapedForLog(text, QLatin1String());
}

QString clientTextForLog(const QString &text)
{
    // "#DEBUG#" becomes "\#DEBUG\#", which no longer contains the mark that the event log looks
    // for.
    return escapedForLog(text, QLatin1String("\\'#"));
}

double finiteNumber(const QString &text)
{
    const double number = text.toDouble();
    // A comparison with NaN is false, so NaN gives 0 just as infinity and 1e39 do.
    return std::abs(number) <= double(std::numeric_limits<float>::max()) ? number : 0.0;
}

VorantixDeviceType commandTableLine(const OvVorantixDevice &device)
{
    if (device.isDeviceType(VorantixK5) || device.isDeviceType(VorantixZUK4))
        return VorantixZUK4;
    return device.isDeviceType(VorantixZL) ? VorantixZL : VorantixZU;
}

void adoptProfile(OvSweepProcessor &processor, OvProfile *profile)
{
    OvProfile *const previous = processor.profile();
    if (profile)
        profile->setParent(&processor);
    processor.setProfile(profile, true);
    if (previous && previous->parent() == &processor)
        delete previous;
}

} // namespace OvServer
