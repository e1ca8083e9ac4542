#pragma once
// A small multicast DNS querier over QUdpSocket (RFC 6762 one-shot style).
//
// It shares port 5353 with a system responder already running (address reuse) and
// falls back to an ephemeral port with unicast-response (QU) questions when 5353 cannot
// be bound. Questions go out on every up, multicast-capable, non-loopback IPv4
// interface. Every answer and additional record of every response heard is cached
// until its TTL ends (at most MdnsRecordCache::kDefaultCapacity records, the oldest
// going first), so SRV, TXT and A lookups are mostly answered at once. Responses
// are accepted only from port 5353 and from an address on one of those interfaces' subnets.
#include "cast/utils/dns_message.h"
#include "cast/utils/mdns_record_cache.h"

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QList>
#include <QNetworkInterface>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <chrono>
#include <coroutine>
#include <deque>
#include <memory>
#include <optional>

class QUdpSocket;

// Answers to one question, in arrival order; ends at its time-out or when closed.
// Records already queued are still handed out after the end.
class MdnsLookup : public QObject
{
    Q_OBJECT
public:
    MdnsLookup(QString name, quint16 type, QObject *parent = nullptr);

    const QString &name() const { return m_name; }
    quint16 type() const { return m_type; }
    bool isClosed() const { return m_closed; }

    // The next answer, or none once the lookup has ended and every answer was taken.
    QCoro::Task<std::optional<Dns::ResourceRecord>> next();
    void close();

    // Called by the client.
    bool offer(const Dns::ResourceRecord &record);

signals:
    void changed();

private:
    // Resumes the waiting next() from the event loop, never from inside offer().
    void wake();
    struct Wait;

    std::coroutine_handle<> m_waiter;
    QString m_name;
    QString m_key;
    quint16 m_type;
    bool m_closed = false;
    std::deque<Dns::ResourceRecord> m_queue;
    QSet<QByteArray> m_delivered; // record data already handed out
};

class MdnsClient : public QObject
{
    Q_OBJECT
public:
    enum class Mode { stopped, sharedPort, ephemeralPort };

    explicit MdnsClient(QObject *parent = nullptr);
    ~MdnsClient() override;

    // Binds and joins the group; false when there is no usable interface or no socket.
    bool start();
    // Ends every lookup and closes the socket.
    void stop();
    Mode mode() const { return m_mode; }
    quint16 localPort() const;

    // Asks for `type` records of `name`. Cached answers come first; for unique records
    // (SRV, TXT, A) a cached answer ends the lookup at once and a live one shortly after
    // it arrives. Otherwise the lookup ends after `timeout`.
    std::shared_ptr<MdnsLookup> lookup(quint16 type, const QString &name,
                                       std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

    static constexpr quint16 port = 5353;
    static QHostAddress group() { return QHostAddress(QStringLiteral("224.0.0.251")); }

private:
    struct Interface
    {
        QNetworkInterface iface;
        QList<QNetworkAddressEntry> ipv4;
    };

    void readPending();
    bool fromLocalLink(const QHostAddress &sender) const;
    void sendQuestion(const Dns::Question &question);
    static bool isUnique(quint16 type) { return type == Dns::SRV || type == Dns::TXT || type == Dns::A; }

    Mode m_mode = Mode::stopped;
    QUdpSocket *m_socket = nullptr;
    QList<Interface> m_interfaces;
    MdnsRecordCache m_cache;
    QList<QPointer<MdnsLookup>> m_lookups;
    quint64 m_packets = 0;
};
