#pragma once

#include "platform/ftdi/ftbackend.h"

#include <QHash>
#include <QMutex>
#include <QStringList>
#include <QWaitCondition>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

/// The far end of one channel of a fake chip. Safe to use from any thread.
class FakeFtdiChannel
{
public:
    /// Gets the bytes of each write, which may hold several commands, and returns its answer.
    using Peer = std::function<QByteArray(const QByteArray &written)>;

    /// Sends \a bytes to the host. They wait until the channel is open, or are lost to a purge.
    void send(const QByteArray &bytes);
    /// Everything the host has written.
    QByteArray written() const;
    /// As written(), and forgets it.
    QByteArray takeWritten();

    /// \a peer runs in the link's writer thread. Once this returns, the previous one no longer runs.
    void setPeer(Peer peer);

    /// What the host has asked for, except reads and writes: the name of the FtChannel operation
    /// and its arguments in decimal, as in "open", "setBaudRate 921600" or "purge 1 0".
    QStringList calls() const;
    /// Makes \a operation ("open", "write", "setBaudRate", ...) answer \a status; FT_OK undoes it. A failed
    /// open gives \a reason as the driver's own words.
    void fail(const char *operation, FT_STATUS status, const QByteArray &reason = {});
    bool isOpen() const;

private:
    friend class FakeFtdiChip;
    friend class FakeFtdiDriver;
    friend class FakeFtdiLink;

    FT_STATUS call(const char *operation, std::initializer_list<unsigned int> arguments = {});

    mutable QMutex m_mutex;
    QWaitCondition m_changed;
    QByteArray m_toHost;
    QByteArray m_written;
    QStringList m_calls;
    QHash<QByteArray, FT_STATUS> m_failures;
    QByteArray m_openFailure;
    bool m_open = false;
    bool m_unplugged = false;

    QMutex m_peerMutex;
    Peer m_peer;
};

/// A chip on the fake USB. Safe to use from any thread.
class FakeFtdiChip
{
public:
    explicit FakeFtdiChip(const FtChip &usb);

    /// 0 is channel A, 1 channel B.
    FakeFtdiChannel &channel(int number = 0) { return m_channels.at(size_t(number)); }

    /// At first the EEPROM repeats the ids and texts, and no channel is a FIFO.
    FtEeprom eeprom() const;
    void setEeprom(const FtEeprom &eeprom);

    /// The chip is no longer listed, and every transfer on an open channel fails.
    void unplug();

private:
    friend class FakeFtdiDriver;
    friend class FakeFtdiLink;

    const FtChip m_usb;
    std::array<FakeFtdiChannel, 2> m_channels;
    std::atomic<bool> m_attached{true};
    mutable QMutex m_mutex;
    FtEeprom m_eeprom;
    QHash<unsigned int, quint16> m_eepromWords;
};

/// Stands in for libftdi for as long as it lives.
/// \code
/// FakeFtdiDriver driver;
/// FakeFtdiChannel &analyser = driver.attach(OvUsb::AnalyserPid, "Vorantix ZU-R").channel();
/// analyser.setPeer([](const QByteArray &written) { return answerTo(written); });
/// \endcode
class FakeFtdiDriver : public FtBackend
{
public:
    FakeFtdiDriver();
    ~FakeFtdiDriver() override;

    /// Plugs in a chip. The FT2232 types have two channels, whose letters the driver adds to the texts.
    FakeFtdiChip &attach(quint16 productId, const QByteArray &description, const QByteArray &serial = "FAKE0001",
                         FtChipType type = FtChipType::Other);
    /// Makes the listing of \a productId answer \a status.
    void failListing(quint16 productId, FT_STATUS status);

private:
    FT_STATUS listChips(quint16 vendorId, quint16 productId, QVector<FtChip> *chips) override;
    FT_STATUS open(const FtChip &chip, int channel, std::unique_ptr<FtChannel> *opened, QByteArray *reason) override;

    QMutex m_mutex;
    std::vector<std::shared_ptr<FakeFtdiChip>> m_chips;
    QHash<quint16, FT_STATUS> m_listingFailures;
};
