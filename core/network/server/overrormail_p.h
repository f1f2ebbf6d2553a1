#pragma once

#include <QString>

#include <optional>

class QSettings;

/// The e-mail that tells the operator of a device error.
struct OvErrorMail
{
    /// Fills the operator's template and writes the message file. Nothing when the configuration
    /// folder gives no usable recipient, no sender or no template, or the file cannot be written.
    static std::optional<OvErrorMail> prepare(const QSettings *settings, const QString &serverAddress,
                                              const QString &message);

    /// Hands the message to \a program and waits for its end, 30 s at most. A failure goes unnoticed.
    void send(const QString &program) const;

    QString recipient;
    QString messageFile;
};
