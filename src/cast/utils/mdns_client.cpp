/*
 * Sends multicast DNS questions and hands the answers to lookups, which coroutines read with
 * next(). start() picks the interfaces and opens the socket; lookup() replays cached records, then
 * registers the lookup and asks; readPending() filters datagrams, caches their records and offers
 * them to the registered lookups. offer() and close() wake a waiting coroutine through the event
 * loop. The client holds only QPointers, so the caller's shared_ptr decides how long a lookup
 * lives.
 */
#include "cast/utils/mdns_client.h"

#include "cast/core/cast_log.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QVariant>

namespace {
const QString component = QStringLiteral("MdnsClient");
// A unique record may come with siblings (several addresses); wait this long for them.
constexpr std::chrono::milliseconds uniqueSettle{150};
constexpr int maxDatagram = 9000;
} // namespace

// m_key is computed from m_name because name has been moved from by then; this needs m_name
// declared before m_key.
MdnsLookup::MdnsLookup(QString name, quint16 type, QObject *parent)
    : QObject(parent), m_name(std::move(name)), m_key(Dns::canonicalName(m_name)), m_type(type)
{
}

// Suspends next() only while nothing is queued and the lookup is open. There is room for one
// handle, so one coroutine at a time may wait.
struct MdnsLookup::Wait
{
    MdnsLookup *lookup;
    bool await_ready() const noexcept { return !lookup->m_queue.empty() || lookup->m_closed; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { lookup->m_waiter = handle; }
    void await_resume() const noexcept {}
};

void MdnsLookup::wake()
{
    if (!m_waiter)
        return;
    // Clearing m_waiter first keeps a second record or a close() from resuming the same handle
    // twice before the queued call runs.
    const std::coroutine_handle<> waiter = std::exchange(m_waiter, {});
    QMetaObject::invokeMethod(this, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

QCoro::Task<std::optional<Dns::ResourceRecord>> MdnsLookup::next()
{
    while (m_queue.empty() && !m_closed)
        co_await Wait{this};
    // Records queued before close() are still handed out; none is returned only once the queue is
    // empty.
    if (m_queue.empty())
        co_return std::nullopt;
    Dns::ResourceRecord record = m_queue.front();
    m_queue.pop_front();
    co_return record;
}

void MdnsLookup::close()
{
    if (m_closed)
        return;
    m_closed = true;
    wake();
    emit changed();
}

// Takes a record of the right type and name whose data is new to this lookup. Repeats are told by
// rdata alone, so the same answer with another TTL is not delivered again.
bool MdnsLookup::offer(const Dns::ResourceRecord &record)
{
    if (m_closed || record.type != m_type || Dns::canonicalName(record.name) != m_key)
        return false;
    if (m_delivered.contains(record.rdata))
        return false;
    m_delivered.insert(record.rdata);
    m_queue.push_back(record);
    wake();
    emit changed();
    return true;
}

MdnsClient::MdnsClient(QObject *parent) : QObject(parent) {}

MdnsClient::~MdnsClient() { stop(); }

quint16 MdnsClient::localPort() const { return m_socket ? m_socket->localPort() : 0; }

bool MdnsClient::start()
{
    stop();
    m_interfaces.clear();
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || !(flags & QNetworkInterface::CanMulticast) || (flags & QNetworkInterface::IsLoopBack))
            continue;
        Interface entry{iface, {}};
        for (const QNetworkAddressEntry &address : iface.addressEntries())
            if (address.ip().protocol() == QAbstractSocket::IPv4Protocol && !address.ip().isLoopback())
                entry.ipv4 << address;
        if (!entry.ipv4.isEmpty())
            m_interfaces << entry;
    }
    if (m_interfaces.isEmpty()) {
        CastLog::write(component, QStringLiteral("no multicast-capable IPv4 interface"));
        return false;
    }

    m_socket = new QUdpSocket(this);
    if (m_socket->bind(QHostAddress::AnyIPv4, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        m_mode = Mode::sharedPort;
        for (const Interface &entry : std::as_const(m_interfaces))
            if (!m_socket->joinMulticastGroup(group(), entry.iface))
                CastLog::write(component, QStringLiteral("cannot join the group on ") + entry.iface.name());
    } else {
        CastLog::write(component, QStringLiteral("port 5353 busy (%1); asking for unicast answers")
                                      .arg(m_socket->errorString()));
        // The second socket takes a port the system picks and joins no group, so lookup() sets the
        // unicast bit in its questions.
        delete m_socket;
        m_socket = new QUdpSocket(this);
        if (!m_socket->bind(QHostAddress::AnyIPv4, 0)) {
            CastLog::write(component, QStringLiteral("cannot open a socket: ") + m_socket->errorString());
            delete m_socket;
            m_socket = nullptr;
            return false;
        }
        m_mode = Mode::ephemeralPort;
    }
    m_socket->setSocketOption(QAbstractSocket::MulticastTtlOption, 255);
    connect(m_socket, &QUdpSocket::readyRead, this, &MdnsClient::readPending);
    return true;
}

void MdnsClient::stop()
{
    // close() emits changed(), whose handlers may call back into the client, so the list is
    // emptied first and a copy is walked.
    const auto lookups = m_lookups;
    m_lookups.clear();
    for (const auto &lookup : lookups)
        if (lookup)
            lookup->close();
    if (m_socket) {
        m_socket->close();
        // Deferred because a changed() handler may call stop() while readPending() is still
        // running on this socket's signal.
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_mode = Mode::stopped;
}

std::shared_ptr<MdnsLookup> MdnsClient::lookup(quint16 type, const QString &name, std::chrono::milliseconds timeout)
{
    auto lookup = std::make_shared<MdnsLookup>(name, type);
    // A stopped client gives a lookup that is already closed, so next() returns none instead of
    // waiting.
    if (m_mode == Mode::stopped) {
        lookup->close();
        return lookup;
    }
    bool answered = false;
    for (const Dns::ResourceRecord &record : m_cache.find(name, type))
        answered |= lookup->offer(record);
    // For a unique type the cached records suffice and no question is sent. Other types still ask,
    // and offer() drops the repeats.
    if (answered && isUnique(type)) {
        lookup->close();
        return lookup;
    }

    m_lookups.removeAll(nullptr);
    m_lookups << QPointer<MdnsLookup>(lookup.get());
    sendQuestion({name, type, Dns::ClassIn, m_mode == Mode::ephemeralPort});

    // The lambdas hold a QPointer: a shared_ptr stored in the lookup's own connection would keep
    // it alive.
    QPointer<MdnsLookup> guard(lookup.get());
    QTimer::singleShot(timeout, Qt::PreciseTimer, lookup.get(), [guard] {
        if (guard)
            guard->close();
    });
    if (isUnique(type)) {
        // End soon after the first live answer.
        auto settle = std::make_shared<bool>(false);
        // The shared flag lets only the first answer start the timer: one at 400 ms ends the
        // lookup at about 550 ms, unless the timeout comes sooner. changed() also fires on
        // close(), hence the isClosed() test.
        connect(lookup.get(), &MdnsLookup::changed, lookup.get(), [guard, settle] {
            if (*settle || !guard || guard->isClosed())
                return;
            *settle = true;
            QTimer::singleShot(uniqueSettle, guard.data(), [guard] {
                if (guard)
                    guard->close();
            });
        });
    }
    return lookup;
}

void MdnsClient::sendQuestion(const Dns::Question &question)
{
    const auto packet = Dns::encodeQuery({question});
    // A name that cannot be encoded sends nothing; the lookup then runs into its timeout.
    if (!packet || !m_socket)
        return;
    const auto interfaces = m_interfaces;
    for (const Interface &entry : interfaces) {
        if (!m_socket)
            return;
        m_socket->setMulticastInterface(entry.iface);
        if (m_socket->writeDatagram(*packet, group(), port) < 0)
            CastLog::write(component, QStringLiteral("send on %1 failed: %2")
                                          .arg(entry.iface.name(), m_socket->errorString()));
    }
}

bool MdnsClient::fromLocalLink(const QHostAddress &sender) const
{
    bool isV4 = false;
    const quint32 address = sender.toIPv4Address(&isV4);
    if (!isV4)
        return false;
    for (const Interface &entry : m_interfaces) {
        for (const QNetworkAddressEntry &local : entry.ipv4) {
            const quint32 mask = local.netmask().toIPv4Address();
            if ((address & mask) == (local.ip().toIPv4Address() & mask))
                return true;
        }
    }
    return false;
}

void MdnsClient::readPending()
{
    while (m_socket && m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram(maxDatagram);
        if (datagram.senderPort() != port || !fromLocalLink(datagram.senderAddress()))
            continue;
        const auto message = Dns::parseMessage(datagram.data());
        if (!message || !message->isResponse())
            continue;
        // All records of one message are cached under the same number.
        const quint64 packet = ++m_packets;
        for (const auto *section : {&message->answers, &message->additionals}) {
            for (const Dns::ResourceRecord &record : *section) {
                if (record.cls != Dns::ClassIn)
                    continue;
                m_cache.remember(record, packet);
                // A waiting browse resumes inside offer() and may add or end lookups.
                const auto lookups = m_lookups;
                for (const auto &lookup : lookups)
                    if (lookup)
                        lookup->offer(record);
            }
        }
    }
}
