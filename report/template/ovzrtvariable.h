#pragma once

#include "report/ovreport_export.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

class OvVorantixDevice;
class OvZdrDocument;

/// A named text that replaces a token of a report template.
///
/// Variables of the families VORANTIX_ and RECORDING_ can fill themselves from a device or a
/// recording. A value is markup, so texts from those sources are escaped.
class OVREPORT_EXPORT OvZrtVariable : public QObject
{
    Q_OBJECT

public:
    explicit OvZrtVariable(const QString &name = QString(), QObject *parent = nullptr);
    /// The copy has no parent.
    OvZrtVariable(const OvZrtVariable &other);
    /// Keeps the parent.
    OvZrtVariable &operator=(const OvZrtVariable &other);

    /// A variable for the token name \a name; a trailing "#" makes it numeric.
    static OvZrtVariable *createVariable(const QString &name, QObject *parent);
    /// The VORANTIX_ variables that \a device can fill, by token name, as children of \a parent. A
    /// frequency or setting that the device has not told, live or in its recording, reads "-", as
    /// missing data does in the report; its numeric form is what the device's cache holds.
    static QMap<QString, OvZrtVariable *> createDeviceVariables(OvVorantixDevice *device, QObject *parent);
    /// The RECORDING_ variables that \a document can fill, by token name, as children of \a parent.
    static QMap<QString, OvZrtVariable *> createRecordingVariables(const OvZdrDocument *document, QObject *parent);
    /// The values of \a variables, in the form that OvZrtDocument::loadTemplateDocument() takes.
    static QMap<QString, QString> values(const QMap<QString, OvZrtVariable *> &variables);

    /// The name without "#".
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString description() const { return m_description; }
    void setDescription(const QString &description) { m_description = description; }
    QString value() const { return m_value; }
    void setValue(const QString &value) { m_value = value; }
    /// Whether the variable stands for a bare number instead of a text with a unit.
    bool isNumeric() const { return m_numeric; }
    void setNumeric(bool numeric) { m_numeric = numeric; }
    /// Whether a "variable" element of the template defines it. Only those are saved.
    bool isDefinedInTemplate() const { return m_definedInTemplate; }
    void setDefinedInTemplate(bool defined) { m_definedInTemplate = defined; }

    /// "on" or "off"; "1" or "0" for a numeric variable.
    QString stateValue(bool state) const;

    /// These return whether the name, or \a key, was recognised and the variable got a value.
    virtual bool setValueFromDevice(OvVorantixDevice *device);
    virtual bool setValueFromDocument(const OvZdrDocument *document);
    virtual bool setValueFromDeviceFrequency(const QString &key, OvVorantixDevice *device);
    virtual bool setValueFromDeviceSetting(const QString &key, OvVorantixDevice *device);

private:
    bool setPlainText(const std::optional<QString> &text);
    std::optional<QString> settingText(const QString &key, OvVorantixDevice &device) const;
    std::optional<QString> detectorText(OvVorantixDevice &device) const;

    QString m_name;
    QString m_description;
    QString m_value;
    bool m_numeric = false;
    bool m_definedInTemplate = false;
};
