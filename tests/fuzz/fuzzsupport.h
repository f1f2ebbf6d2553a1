#pragma once

// What the fuzz harnesses share: a quiet application object with its own home, temporary files for
// readers that take a path, and checks that keep an input that breaks what must hold.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace OvFuzz {

/// Creates the application object once (a GUI one, on the offscreen platform, when \a gui is set), points
/// its settings and home at a temporary folder and silences the libraries' messages.
void initialize(bool gui = false);

inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

/// Replaces the temporary file \a name with \a content and returns its path.
QString writeFile(const QString &name, const QByteArray &content);
QByteArray readFile(const QString &path);

/// Ends the process with \a what, so that libFuzzer keeps the input, unless \a holds.
void require(bool holds, const char *what);

/// Whether two doubles are the same bits, so that NaN equals NaN.
bool sameBits(double a, double b);

} // namespace OvFuzz
