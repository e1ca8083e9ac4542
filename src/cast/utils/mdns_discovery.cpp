/*
 * Browses for one service type and turns the answers into MdnsServiceInfo values on a stream.
 * discover() starts browse() and returns the stream; browse() asks for PTR records in rounds and
 * passes each instance it has not met before to resolveInstance(), which nests SRV, A and TXT
 * lookups. The coroutines share the client, owned by browse(), and the stream, held by shared
 * pointer. Cancelling the stream stops the client, which ends the open lookups, so the loops here
 * run out and the stream is closed.
 */
#include "cast/utils/mdns_discovery.h"

#include "cast/core/cast_log.h"
#include "cast/utils/mdns_client.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QSet>
#include <algorithm>
#include <exception>

namespace {

const QString component = QStringLiteral("MdnsDiscovery");
constexpr int rounds = 3;
// Counted from the end of a round, not from its start: with the 3 s PTR lookup, two rounds begin
// at least about 5 s apart.
constexpr std::chrono::milliseconds roundPause{2000};
constexpr std::chrono::milliseconds ptrLookupTime{3000};
constexpr std::chrono::milliseconds resolveTime{3000};

// Waits, ending early when the consumer cancels. The clock, not a count of steps, says when the
// pause is over: a step may end a little early.
QCoro::Task<void> pause(std::shared_ptr<MdnsServiceStream> stream, std::chrono::milliseconds duration)
{
    QElapsedTimer clock;
    clock.start();
    // Sleeping at most 100 ms at a time bounds how long a cancel goes unnoticed; the last step is
    // only what remains, so 40 ms once 1960 of 2000 ms have passed.
    for (qint64 left = duration.count(); left > 0 && !stream->isCancelled(); left = duration.count() - clock.elapsed())
        co_await QCoro::sleepFor(std::chrono::milliseconds(std::min<qint64>(left, 100)));
}

// Joined with line feeds because parseTxt() splits there; a string that itself holds a line feed
// therefore counts as two lines.
QString txtText(const Dns::ResourceRecord &record)
{
    QStringList strings;
    for (const QByteArray &s : record.strings)
        strings << QString::fromUtf8(s);
    return strings.join(QLatin1Char('\n'));
}

// The client is taken by reference and must outlive this coroutine, which holds because browse()
// awaits it. The stream and the instance name are copies kept in the coroutine's own frame.
QCoro::Task<void> resolveInstance(MdnsClient &client, std::shared_ptr<MdnsServiceStream> stream, QString instance)
{
    auto srvLookup = client.lookup(Dns::SRV, instance, resolveTime);
    while (auto srv = co_await srvLookup->next()) {
        if (stream->isCancelled())
            co_return;
        try {
            auto aLookup = client.lookup(Dns::A, srv->target, resolveTime);
            while (auto a = co_await aLookup->next()) {
                if (stream->isCancelled())
                    co_return;
                // Starts empty for each address, so the TXT lookup is repeated per A answer; the
                // client's cache mostly answers the repeats.
                QMap<QString, QString> pairs;
                // Caught here so that a failed TXT lookup does not cost the address already found;
                // the outer handler would drop the remaining A answers as well.
                try {
                    auto txtLookup = client.lookup(Dns::TXT, instance, resolveTime);
                    while (auto txt = co_await txtLookup->next())
                        pairs = MdnsServiceInfo::parseTxt(txtText(*txt), pairs);
                } catch (const std::exception &) {
                    // keep the pairs gathered so far
                }
                // A cancel also ends the TXT lookup early, so the pairs may be incomplete by now.
                if (stream->isCancelled())
                    co_return;
                MdnsServiceInfo info;
                info.name = Dns::displayName(instance);
                info.address = a->ipv4Text();
                info.port = srv->port;
                info.txt = pairs;
                stream->add(info);
            }
        } catch (const std::exception &error) {
            CastLog::write(component, QStringLiteral("skipping an SRV answer of %1: %2").arg(instance, error.what()));
        }
    }
}

QCoro::Task<void> browse(std::shared_ptr<MdnsServiceStream> stream, QString serviceType)
{
    auto client = std::make_unique<MdnsClient>();
    // Cancelling ends the lookups in progress, so the browse notices at its next step.
    QObject::connect(stream.get(), &MdnsServiceStream::cancelRequested, client.get(), &MdnsClient::stop);
    try {
        if (!client->start()) {
            stream->close();
            co_return;
        }
        CastLog::write(component, QStringLiteral("browsing %1 (%2)")
                                      .arg(serviceType, client->mode() == MdnsClient::Mode::sharedPort
                                                            ? QStringLiteral("port 5353")
                                                            : QStringLiteral("unicast answers")));
        // Kept across rounds. A name goes in before it is resolved, so an instance that fails to
        // resolve is not tried again in a later round.
        QSet<QString> handled;
        for (int round = 1; round <= rounds && !stream->isCancelled(); ++round) {
            if (round > 1)
                co_await pause(stream, roundPause);
            // The pause also returns on a cancel, and by then the client has been stopped, so no
            // further lookup is started.
            if (stream->isCancelled())
                break;
            auto ptrLookup = client->lookup(Dns::PTR, serviceType, ptrLookupTime);
            // Instances are resolved one at a time; PTR answers that arrive meanwhile wait in the
            // lookup's queue.
            while (auto ptr = co_await ptrLookup->next()) {
                if (stream->isCancelled())
                    break;
                const QString instance = ptr->target;
                // DNS names compare without letter case: one instance, however it is spelled.
                const QString key = Dns::canonicalName(instance);
                if (handled.contains(key))
                    continue;
                handled.insert(key);
                // One instance that throws is logged and skipped; without this handler it would
                // end the whole browse.
                try {
                    co_await resolveInstance(*client, stream, instance);
                } catch (const std::exception &error) {
                    CastLog::write(component, QStringLiteral("cannot resolve %1: %2").arg(instance, error.what()));
                }
            }
        }
    } catch (const std::exception &error) {
        stream->addError(QString::fromUtf8(error.what()));
    } catch (...) {
        stream->addError(QStringLiteral("mDNS browse failed"));
    }
    // Reached after the last round, a cancel or an exception alike, so the consumer sees the
    // stream end in each case.
    client->stop();
    stream->close();
}

} // namespace

namespace MdnsDiscovery {

MdnsServiceStreamPtr discover(const QString &serviceType)
{
    auto stream = std::make_shared<MdnsServiceStream>();
    // A QCoro task starts at once, so browse() runs up to its first wait before this call returns.
    // Dropping the returned task does not stop it.
    browse(stream, serviceType); // runs on the event loop; holds the stream until it ends
    return stream;
}

} // namespace MdnsDiscovery
