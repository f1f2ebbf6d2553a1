/*
 * Turns profile XML into OvProfile members and back. Both constructors build a tree in the
 * profile's own document and pass its root to adopt(), which parses it and keeps it as m_element.
 * toElement() hands out that element while nothing has changed and otherwise rebuilds one from the
 * members, as saveToFile() does on each save. fromPath() walks a folder tree and gives each file
 * to fromFile(), which skips what holds no usable profile.
 */
#include "core/sweep/profiles/ovprofile.h"

#include "core/ovcorelogging_p.h"
#include "core/sweep/profiles/ovprofile_p.h"
#include "core/values/ovfileio.h"
#include "core/values/ovxml.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamWriter>

#include <memory>

using namespace OvProfileNames;

namespace {

const QLatin1String ProfileTag("profile");
const QLatin1String GroupTag("group");
const QLatin1String ValidDeviceTag("validdevice");
const QLatin1String LabelTag("label");
const QLatin1String DescriptionTag("description");
const QLatin1String BeginTag("begin");
const QLatin1String EndTag("end");
const QLatin1String SettingTag("setting");
const QLatin1String ChannelDataTag("overlaydata");
const QLatin1String IdAttribute("id");
const QLatin1String HideAttribute("hide");
const QLatin1String LanguageAttribute("lang");
const QLatin1String VariableAttribute("variable");

constexpr int SettingDecimals = 6;

struct DeviceWord
{
    // Must be lower case: parseXml() lowers the text and then looks for the word anywhere in it,
    // while buildElement() writes the word as it stands.
    QLatin1String word;
    VorantixDeviceType type;
};

// Of several words in one text, the one listed last holds.
const DeviceWord DeviceWords[] = {
    {QLatin1String("zl"), VorantixZL},
    {QLatin1String("zu"), VorantixZU},
    {QLatin1String("k5"), VorantixK5},
    {QLatin1String("all"), VorantixAny},
};

/// Copies \a element to be the root of the empty \a document. A node that is in no tree would
/// point to its document even after that is gone.
QDomElement copyAsRoot(QDomDocument &document, const QDomElement &element)
{
    return element.isNull() ? QDomElement() : document.appendChild(document.importNode(element, true)).toElement();
}

/// The document element, or null if \a xml is not well-formed.
QDomElement parseInto(QDomDocument &document, const QByteArray &xml)
{
    if (!Ov::setXmlContent(document, xml))
        document.clear();
    return document.documentElement();
}

// Fills a map from language to text. Without a lang attribute the key is "en", which appendTexts()
// leaves out again, and a repeated language keeps the text inserted last.
void readTexts(const QDomElement &profile, QLatin1String tag, QMap<QString, QString> &texts)
{
    for (const QDomElement &element : Ov::descendants(profile, tag))
        texts.insert(element.attribute(LanguageAttribute, DefaultLanguage), element.text());
}

void readFrequency(const QDomElement &profile, QLatin1String tag, OvFrequency &frequency)
{
    if (const QDomElement element = profile.firstChildElement(tag); !element.isNull())
        frequency = OvFrequency(element.text());
}

QDomElement appendText(QDomElement &parent, QLatin1String tag, const QString &text)
{
    QDomDocument document = parent.ownerDocument();
    QDomElement element = parent.appendChild(document.createElement(tag)).toElement();
    element.appendChild(document.createTextNode(text));
    return element;
}

void appendTexts(QDomElement &profile, QLatin1String tag, const QMap<QString, QString> &texts)
{
    for (auto text = texts.begin(); text != texts.end(); ++text) {
        QDomElement element = appendText(profile, tag, text.value());
        if (!text.key().isEmpty() && text.key() != DefaultLanguage)
            element.setAttribute(LanguageAttribute, text.key());
    }
}

void appendFrequency(QDomElement &profile, QLatin1String tag, const OvFrequency &frequency)
{
    if (!frequency.isNull())
        appendText(profile, tag, frequency.formatString(QStringLiteral("%1 %2")));
}

/// XML allows neither two hyphens in a comment nor one at its end.
QString commentText(QString text)
{
    // The lookahead leaves the next hyphen unconsumed, so that it is tested in turn: "a--b"
    // becomes "a- -b", and a hyphen at the end gets a space after it.
    static const QRegularExpression forbiddenHyphen(QStringLiteral(R"(-(?=-|\z))"));
    return text.replace(forbiddenHyphen, QStringLiteral("- "));
}

void collectProfiles(const QDir &directory, QSet<QString> &visited, QList<OvProfile *> &profiles)
{
    // Canonical paths resolve symbolic links, so a link back to a parent folder is found in
    // visited and ends the recursion. The path is empty if the folder does not exist.
    const QString canonicalPath = directory.canonicalPath();
    if (canonicalPath.isEmpty() || visited.contains(canonicalPath))
        return;
    visited.insert(canonicalPath);

    const QFileInfoList entries =
        directory.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir())
            collectProfiles(QDir(entry.absoluteFilePath()), visited, profiles);
        else if (OvProfile *profile = OvProfile::fromFile(entry.absoluteFilePath()))
            profiles.append(profile);
    }
}

} // namespace

OvProfile::OvProfile(const QDomElement &element)
    : m_id(InvalidId)
{
    adopt(copyAsRoot(m_document, element));
}

OvProfile::OvProfile(QByteArray xml)
    : m_id(InvalidId)
{
    adopt(parseInto(m_document, xml));
}

void OvProfile::adopt(const QDomElement &element)
{
    if (element.tagName() == ProfileTag) {
        parseXml(element);
    } else {
        qCWarning(lcOvCore, "Warning: attempting to create profile from unregistered element type <%s>",
                  element.tagName().toLatin1().constData());
    }
    // parseXml() marks the profile as changed, so the flag has to be cleared after it: the members
    // now match the element. An element with another tag is kept too, though nothing is read from
    // it.
    m_element = element;
    m_changedSinceRead = false;
}

// Adds to what the members already hold. Settings and texts are replaced key by key, and a missing
// begin, end or device word leaves the old value.
void OvProfile::parseXml(const QDomElement &element)
{
    parseIdentity(element);
    parseSettings(element);
    readTexts(element, LabelTag, m_labels);
    readTexts(element, DescriptionTag, m_descriptions);
    readFrequency(element, BeginTag, m_begin);
    readFrequency(element, EndTag, m_end);

    const QString deviceText = element.firstChildElement(ValidDeviceTag).text().toLower();
    for (const DeviceWord &device : DeviceWords) {
        if (deviceText.contains(device.word))
            m_validDevice = device.type;
    }

    if (const QDomElement channels = element.firstChildElement(ChannelDataTag); !channels.isNull()) {
        // A document takes one root element only, so the copy needs a fresh one in case channel
        // data were read before.
        m_channelDocument = QDomDocument();
        m_channelData = copyAsRoot(m_channelDocument, channels);
    }
    m_changedSinceRead = true;
}

// A profile element names its own id and group. Any other element takes its identity from its
// parent: "overlaydata" below a profile "base" without a group gets the id "base:overlaydata" and
// the group "base".
void OvProfile::parseIdentity(const QDomElement &element)
{
    if (element.tagName() == ProfileTag) {
        const QDomElement group = element.firstChildElement(GroupTag);
        m_id = element.attribute(IdAttribute, UnknownId);
        m_groupId = group.text();
        if (group.attribute(HideAttribute) == QLatin1String("1"))
            m_flags |= Hidden;
    } else {
        const QDomElement parent = element.parentNode().toElement();
        const QDomElement group = parent.firstChildElement(GroupTag);
        const QString parentId = parent.attribute(IdAttribute, UnknownId);
        m_id = parentId + QLatin1Char(':') + element.tagName();
        m_groupId = group.isNull() ? parentId : group.text();
    }

    // A profile that was its own group would lead anyone who follows the group ids back to itself.
    if (m_id == m_groupId) {
        qCWarning(lcOvCore, "Profile %s has itself as group, ignoring inheritance", m_id.toLatin1().constData());
        m_groupId.clear();
    }
}

// Runs after parseIdentity(), since the warning prints m_id. Text that is not a number is stored
// as 0, the result of a failed toFloat().
void OvProfile::parseSettings(const QDomElement &element)
{
    for (const QDomElement &setting : Ov::descendants(element, SettingTag)) {
        const QString variable = setting.attribute(VariableAttribute);
        if (variable.isEmpty())
            qCWarning(lcOvCore, "setting without variable name in profile %s!", m_id.toLatin1().constData());
        else
            m_settings.insert(variable, setting.text().toFloat());
    }
}

QDomElement OvProfile::toElement() const
{
    // QDom elements are handles to shared nodes, so a caller that edits this one edits the
    // profile's own tree.
    if (!isModified() && !m_changedSinceRead)
        return m_element;

    QDomDocument document;
    return buildElement(document, Target::Element);
}

QDomElement OvProfile::buildElement(QDomDocument &document, Target target) const
{
    QDomElement profile = document.createElement(ProfileTag);
    // The element has to be in a tree before toElement() returns it and its local document goes
    // away.
    document.appendChild(profile);
    profile.setAttribute(IdAttribute, m_id);

    if (!m_groupId.isEmpty()) {
        QDomElement group = appendText(profile, GroupTag, m_groupId);
        const bool hidden = m_flags & Hidden;
        // A visible group gets hide="0" for Target::Element and no attribute in a file. Both read
        // back alike, as parseIdentity() looks for "1" alone.
        if (hidden || target == Target::Element)
            group.setAttribute(HideAttribute, int(hidden));
    }
    for (const DeviceWord &device : DeviceWords) {
        if (device.type == m_validDevice && device.type != VorantixAny)
            appendText(profile, ValidDeviceTag, device.word);
    }
    appendTexts(profile, LabelTag, m_labels);
    appendTexts(profile, DescriptionTag, m_descriptions);
    appendFrequency(profile, BeginTag, m_begin);
    appendFrequency(profile, EndTag, m_end);
    for (auto setting = m_settings.begin(); setting != m_settings.end(); ++setting) {
        appendText(profile, SettingTag, QString::number(setting.value(), 'f', SettingDecimals))
            .setAttribute(VariableAttribute, setting.key());
    }
    if (!m_channelData.isNull())
        profile.appendChild(document.importNode(m_channelData, true));
    return profile;
}

// An empty path means the file the profile was read from, and fails if that no longer exists or
// there was none.
bool OvProfile::saveToFile(const QString &path) const
{
    if (path.isEmpty() && !QFile::exists(m_source))
        return false;

    // The whole text is built in memory first, so a writer error returns before the target is
    // touched.
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    QDomDocument document;
    writeElement(writer, buildElement(document, Target::File));
    writer.writeEndDocument();
    if (writer.hasError())
        return false;

    const QString target = path.isEmpty() ? m_source : path;
    return QDir().mkpath(QFileInfo(target).absolutePath()) && Ov::writeFileAtomically(target, xml);
}

void OvProfile::writeElement(QXmlStreamWriter &writer, const QDomElement &element)
{
    writer.writeStartElement(element.tagName());

    // Labels, descriptions and ids are typed by people, and written as XML can carry them.
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.size(); ++i)
        writer.writeAttribute(attributes.item(i).nodeName(), Ov::xmlSafeText(attributes.item(i).nodeValue()));

    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement())
            writeElement(writer, child.toElement());
        else if (child.isComment())
            writer.writeComment(commentText(Ov::xmlSafeText(child.nodeValue())));
        else if (child.isText())
            writer.writeCharacters(Ov::xmlSafeText(child.nodeValue()));
    }
    writer.writeEndElement();
}

// Returns a profile that the caller owns, or null if the file cannot be read, is not XML, or holds
// no valid profile. missingId becomes true only when a profile element was found but isValid()
// rejected it.
OvProfile *OvProfile::fromFile(const QString &path, bool *missingId)
{
    if (missingId)
        *missingId = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;

    QDomDocument document;
    if (!Ov::setXmlContent(document, &file))
        return nullptr;

    QDomElement element = document.documentElement();
    // Follows first child elements only, so a profile is found as the root or at the start of each
    // level above it.
    while (!element.isNull() && element.tagName() != ProfileTag)
        element = element.firstChildElement();
    if (element.isNull())
        return nullptr;

    // The constructor copies the element, so the profile outlives the local document.
    auto profile = std::make_unique<OvProfile>(element);
    if (!profile->isValid()) {
        qCDebug(lcOvCore, "invalid profile: %s", path.toLatin1().constData());
        if (missingId)
            *missingId = true;
        return nullptr;
    }
    profile->m_source = path;
    return profile.release();
}

// The caller owns the returned profiles. The list is empty if the folder does not exist or holds
// none.
QList<OvProfile *> OvProfile::fromPath(const QString &path)
{
    QList<OvProfile *> profiles;
    QSet<QString> visited;
    collectProfiles(QDir(path), visited, profiles);
    return profiles;
}
