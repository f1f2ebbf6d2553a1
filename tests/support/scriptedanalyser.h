#pragma once

#include "core/device/tables/ovdevicevariables.h"

#include <QList>
#include <QMap>
#include <QMutex>

#include <atomic>

#include <functional>
#include <memory>

class FakeFtdiChannel;
class QThread;

/// An analyser for tests, behind a fake chip or a loopback socket. It answers the byte protocol from its
/// variables and files, and sends points only when told to. Safe to use from any thread.
/// \code
/// FakeFtdiDriver driver;
/// ScriptedAnalyser analyser(VorantixZUK4);
/// analyser.attachTo(driver.attach(OvUsb::Zuk4Pid, "Vorantix").channel());
/// \endcode
class ScriptedAnalyser
{
public:
    /// The status with which it refuses a variable or file that it does not have.
    static constexpr int Refused = -3;

    /// Has the variables of \a line, all 0, and the files of model "7481", serial "04711", calibrated up to 3900 MHz.
    explicit ScriptedAnalyser(VorantixDeviceType line);
    ~ScriptedAnalyser();

    /// \a channel must outlive the analyser.
    void attachTo(FakeFtdiChannel &channel);
    /// Serves one client on the loopback address, from a thread of its own, and returns the port.
    quint16 listen();
    /// Serves the far end of a pty, \a fd, which it takes over, from a thread of its own.
    void serve(int fd);
    /// Closes that connection, or that pty.
    void hangUp();

    float variable(vid_t vid) const;
    void setVariable(vid_t vid, float value);
    QByteArray file(quint16 id) const;
    void setFile(quint16 id, const QByteArray &content);
    void removeFile(quint16 id);
    /// 128 at first.
    void setChunkWords(int words);
    /// A mute analyser takes commands and does not answer.
    void setMute(bool mute);
    /// Takes the commands of the file transfer without answering them, and answers all others.
    void setSilentAboutFiles(bool silent);
    /// A holding analyser keeps its answers, in order, as a busy one would. Letting go sends them, before any answer
    /// to a later command. Behind a chip or a pty.
    void setHolding(bool holding);
    /// The answers kept so far, which are then no longer sent.
    QByteArray takeHeld();

    /// Every whole command received so far, as bytes.
    QList<QByteArray> commands() const;
    /// Sends \a bytes unasked.
    void send(const QByteArray &bytes);

    static QByteArray levelPacket(quint32 time, quint32 tensOfHertz, float noiseFloor, float level);
    static QByteArray sensorPacket(quint32 time, quint16 sensor, quint32 decihertz, float noiseFloor, float value);
    /// A device information file with these features and these fields, separated by ';'.
    static QByteArray informationFile(quint16 features, const QByteArray &fields);

private:
    QByteArray answer(const QByteArray &written);
    QByteArray execute(const QByteArray &command);

    mutable QMutex m_mutex;
    QMap<vid_t, float> m_variables;
    QMap<quint16, QByteArray> m_files;
    int m_chunkWords = 128;
    bool m_mute = false;
    bool m_silentAboutFiles = false;
    bool m_holding = false;
    QByteArray m_held;
    QByteArray m_unfinished;
    QList<QByteArray> m_commands;

    FakeFtdiChannel *m_channel = nullptr;
    std::unique_ptr<QThread> m_serverThread;
    int m_fd = -1;
    std::atomic<bool> m_serving{false};
    std::function<void(const QByteArray &)> m_send;
};
