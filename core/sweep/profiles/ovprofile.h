#pragma once

#include "core/device/tables/ovdevicetypes.h"
#include "core/ovcore_export.h"
#include "core/values/ovfrequency.h"

#include <QDomDocument>
#include <QList>
#include <QMap>
#include <QObject>

class OvSweepProcessor;
class OvVorantixDevice;
class QXmlStreamWriter;

/// A named, reusable set of device settings, stored as XML with one profile to a file.
///
/// Profiles have no parent: whoever creates or loads one owns it. A setter that changes something
/// sets the Modified flag. An empty language code stands for "en".
class OVCORE_EXPORT OvProfile : public QObject
{
    Q_OBJECT

public:
    /// The bits of flags(). The first three are given by whoever loads the profile.
    enum Flag : unsigned int {
        NoFlags = 0,
        SystemProfile = 0x1, ///< delivered with the application
        UserProfile = 0x2,   ///< from the user's own folder
        SuffixedId = 0x4,    ///< channel look-ups ignore the id from its first ':' on
        Hidden = 0x10,
        Modified = 0x1000,
    };

    /// An invalid profile.
    OvProfile();
    OvProfile(const QString &id, const OvFrequency &begin, const OvFrequency &end);
    /// Reads a copy of \a element; anything but a "profile" element gives an invalid profile.
    explicit OvProfile(const QDomElement &element);
    /// The same from XML text.
    explicit OvProfile(QByteArray xml);
    ~OvProfile() override;

    /// The valid profile in the file, or null. Where \a missingId is given, it tells whether the file
    /// held a profile that was refused only for want of an id.
    static OvProfile *fromFile(const QString &path, bool *missingId = nullptr);
    /// The valid profiles of all files in and below the directory, in no particular order.
    static QList<OvProfile *> fromPath(const QString &path);
    /// Captures the state of the processor's device as a hidden profile: the variables that its
    /// current profile sets, or all without one. Null without a processor or device.
    static OvProfile *fromProcessor(OvSweepProcessor *processor);

    /// Writes the settings and the range into the variables that the device has. False, with
    /// nothing written, if the profile is meant for another device line or there is no device.
    bool applySettings(OvVorantixDevice *device) const;
    bool applySettings(OvSweepProcessor *processor) const;

    QString id() const;
    /// Does not set the Modified flag.
    void setProfileID(const QString &id);
    /// The id of the profile that groups this one; empty if there is none.
    QString groupId() const;
    void setGroupId(const QString &groupId);
    /// The file that the profile was loaded from, or ":" and the device it was captured from.
    QString source() const;

    unsigned int flags() const;
    void setFlags(unsigned int flags);
    bool isModified() const;
    /// Whether the profile has a usable id.
    bool isValid() const;
    /// Invalid profiles are hidden too.
    bool isHidden() const;
    /// True with channel data, and for a visible profile that belongs to no group.
    bool showInChannelList() const;

    /// Falls back to the English label.
    QString label(const QString &language = QString()) const;
    /// An empty \a text removes the label.
    void setLabel(const QString &text, const QString &language = QString());
    /// Does not fall back to English.
    QString description(const QString &language = QString()) const;
    void setDescription(const QString &text, const QString &language = QString());

    /// The frequency range; 0 Hz means that this end is not set.
    OvFrequency begin() const;
    void setBegin(const OvFrequency &frequency);
    OvFrequency end() const;
    void setEnd(const OvFrequency &frequency);

    /// The device line that the profile is meant for; 0 for any device.
    VorantixDeviceType validDevice() const;
    void setValidDevice(VorantixDeviceType type);

    /// Values in device units, by the long names of their variables.
    QMap<QString, float> settings() const;
    void updateSetting(const QString &name, float value);
    void clearSetting(const QString &name);

    /// The "overlaydata" element itself, not a copy; null if there is none.
    QDomElement channelData() const;
    /// Keeps the stored data if \a element differs from it only in letter case, decimals that are
    /// all zero, colours or the order of children.
    void setChannelData(const QDomElement &element);

    /// Fills the fields from a "profile" element, or from a child of one as a sub-profile.
    void parseXml(const QDomElement &element);
    /// The element as it was read, or one built from the fields once any of them has changed.
    QDomElement toElement() const;
    /// Writes the profile to \a path, creating its directory, or to source() if \a path is empty.
    /// False, with an existing file left intact, on failure. The flags stay as they are.
    bool saveToFile(const QString &path = QString()) const;
    /// Copies \a element with its attributes, elements, text and comments to \a writer. A character that XML cannot
    /// carry is written as U+FFFD.
    static void writeElement(QXmlStreamWriter &writer, const QDomElement &element);

private:
    enum class Target { Element, File };

    void adopt(const QDomElement &element);
    void parseIdentity(const QDomElement &element);
    void parseSettings(const QDomElement &element);
    QDomElement buildElement(QDomDocument &document, Target target) const;
    void logChange(const char *operation) const;
    void markModified();

    QDomDocument m_document;
    QDomElement m_element;
    bool m_changedSinceRead = true; // unlike the Modified flag, this outlasts a save
    QDomDocument m_channelDocument; // keeps the owner of the channel data alive
    QDomElement m_channelData;
    QString m_id;
    QString m_groupId;
    unsigned int m_flags = NoFlags;
    QString m_source;
    QMap<QString, QString> m_labels;
    QMap<QString, QString> m_descriptions;
    QMap<QString, float> m_settings;
    OvFrequency m_begin;
    OvFrequency m_end;
    VorantixDeviceType m_validDevice = VorantixNone;
};
