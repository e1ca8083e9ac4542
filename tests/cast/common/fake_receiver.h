/*
 * Runs the node receiver as a child process and talks to it in lines of JSON: commands go to its
 * standard input, events come back on its standard output. start() has to succeed before port()
 * means anything or a command can reach the receiver. Events are gathered in arrival order into
 * one list that is not cleared, and the lookups and waits filter that list afresh. stop(), also
 * run by the destructor, ends the process.
 */
#pragma once
// Drives tests/peers/fake_chromecast.js (the castv2 package's TLS Server) from a test:
// makes a throw-away certificate with openssl, starts node, and collects the JSON events.
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "test_helpers.h"

class FakeReceiver : public QObject
{
public:
    ~FakeReceiver() override { stop(); }

    // Empty on success, else what went wrong (the test then fails with it).
    QString start(const QStringList &extraArgs = {})
    {
        if (!m_dir.isValid())
            return "no temporary folder";
        const QString cert = m_dir.filePath("cert.pem");
        const QString key = m_dir.filePath("key.pem");
        QProcess openssl;
        // A self-signed certificate with an unencrypted key (-nodes), so that no passphrase prompt
        // can block the run.
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                                  "-days", "2", "-subj", "/CN=fake-chromecast"});
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            return "openssl req -x509 failed: " + QString::fromUtf8(openssl.readAllStandardError());

        // Connected before node starts, so the "listening" event cannot be missed. canReadLine()
        // leaves a half-received line in the buffer until its newline arrives.
        connect(&m_node, &QProcess::readyReadStandardOutput, this, [this] {
            while (m_node.canReadLine()) {
                const QJsonObject event = QJsonDocument::fromJson(m_node.readLine()).object();
                // A line that is not a JSON object parses to an empty one and is dropped.
                if (!event.isEmpty())
                    m_events.append(event);
            }
        });
        // Keeps error output away from the JSON lines and leaves it readable for the failure text
        // below.
        m_node.setProcessChannelMode(QProcess::SeparateChannels);
        m_node.start("node", QStringList{QStringLiteral(VIREMO_TESTS_DIR "/peers/fake_chromecast.js"), "--cert", cert,
                                         "--key", key} + extraArgs);
        if (!m_node.waitForStarted(20000))
            return "node did not start: " + m_node.errorString();
        // An early exit of node ends the wait at once instead of using up the 30 seconds. The
        // second check then tells success from an exit or a time-out.
        if (!waitUntil([this] { return !eventsOf("listening").isEmpty() || m_node.state() == QProcess::NotRunning; },
                       30000)
            || eventsOf("listening").isEmpty())
            return "fake receiver did not listen: " + QString::fromUtf8(m_node.readAllStandardError());
        m_port = quint16(eventsOf("listening").first().value("port").toInt());
        return QString();
    }

    // Asks first and kills after 3 seconds without an exit. Does nothing when node is not running,
    // so a second call is harmless.
    void stop()
    {
        if (m_node.state() != QProcess::NotRunning) {
            command({{"cmd", "quit"}});
            if (!m_node.waitForFinished(3000)) {
                m_node.kill();
                m_node.waitForFinished(3000);
            }
        }
    }

    quint16 port() const { return m_port; }
    const QList<QJsonObject> &events() const { return m_events; }

    QList<QJsonObject> eventsOf(const QString &name) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &e : m_events)
            if (e.value("event").toString() == name)
                out << e;
        return out;
    }

    // Messages the receiver got, optionally only of one namespace and payload type.
    QList<QJsonObject> messages(const QString &ns = {}, const QString &type = {}) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &e : eventsOf("message")) {
            if (!ns.isEmpty() && e.value("namespace").toString() != ns)
                continue;
            // A payload that is not a JSON object has no type, so it drops out as soon as a type
            // is asked for.
            if (!type.isEmpty() && payload(e).value("type").toString() != type)
                continue;
            out << e;
        }
        return out;
    }
    // "data" holds the payload as text, hence the second parse.
    static QJsonObject payload(const QJsonObject &messageEvent)
    {
        return QJsonDocument::fromJson(messageEvent.value("data").toString().toUtf8()).object();
    }

    // Waits until at least `count` such messages arrived; returns the last of them.
    QJsonObject waitForMessage(const QString &ns, const QString &type, int count = 1, int timeoutMs = 20000)
    {
        // Counts from the start of the run, so a message that came before this call satisfies it.
        // With count 2 and three matches the second is returned; after a time-out, an empty
        // object.
        waitUntil([&] { return messages(ns, type).size() >= count; }, timeoutMs);
        const auto list = messages(ns, type);
        return list.size() >= count ? list.at(count - 1) : QJsonObject();
    }

    void command(const QJsonObject &cmd)
    {
        // Compact JSON has no line breaks of its own, so the newline ends exactly one command.
        m_node.write(QJsonDocument(cmd).toJson(QJsonDocument::Compact) + "\n");
    }
    void send(const QString &ns, const QJsonObject &data, const QString &source = "receiver-0")
    {
        command({{"cmd", "send"}, {"namespace", ns}, {"source", source}, {"destination", "sender-0"}, {"data", data}});
    }
    // Passes the payload as a plain string, which need not be valid JSON.
    void sendText(const QString &ns, const QString &text)
    {
        command({{"cmd", "send"}, {"namespace", ns}, {"data", text}});
    }
    void sendRaw(const QByteArray &bytes) { command({{"cmd", "raw"}, {"hex", QString::fromLatin1(bytes.toHex())}}); }
    void dropClients() { command({{"cmd", "drop"}}); }
    // The receiver fetches a URL like a real one fetching its media; returns the "fetched"
    // (or "fetchError") event.
    QJsonObject fetch(const QString &url, int timeoutMs = 20000)
    {
        auto outcomes = [this] {
            QList<QJsonObject> out;
            for (const QJsonObject &e : m_events)
                if (e.value("event") == "fetched" || e.value("event") == "fetchError")
                    out << e;
            return out;
        };
        // Earlier fetches stay in the event list, so success means one outcome more than before
        // the command.
        const qsizetype before = outcomes().size();
        command({{"cmd", "fetch"}, {"url", url}});
        waitUntil([&] { return outcomes().size() > before; }, timeoutMs);
        const auto list = outcomes();
        return list.size() > before ? list.last() : QJsonObject();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_node;
    QList<QJsonObject> m_events;
    quint16 m_port = 0;
};
