#pragma once
// DNS messages as multicast DNS uses them (RFC 1035 wire format, RFC 6762 bits).
// Pure functions: no sockets, no state. Parsing never reads outside the given bytes,
// follows at most maxCompressionHops name pointers and refuses names longer than 255
// bytes; anything malformed gives no message and an error text.
//
// Names are held in presentation form: labels joined by "." with "." and "\" inside a
// label escaped by a backslash ("My\.TV._googlecast._tcp.local"). Label bytes are UTF-8.
#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>
#include <optional>

namespace Dns {

enum RecordType : quint16 { A = 1, PTR = 12, TXT = 16, AAAA = 28, SRV = 33, ANY = 255 };
constexpr quint16 ClassIn = 1;
constexpr quint16 TopBit = 0x8000;       // QU in questions, cache-flush in records
constexpr int maxNameLength = 255;       // wire bytes, length octets and final zero included
constexpr int maxLabelLength = 63;
constexpr int maxCompressionHops = 16;

struct Question
{
    QString name;
    quint16 type = PTR;
    quint16 cls = ClassIn;
    bool unicastResponse = false; // the QU bit
};

struct ResourceRecord
{
    QString name;
    quint16 type = 0;
    quint16 cls = ClassIn;
    bool cacheFlush = false;
    quint32 ttl = 0;
    QByteArray rdata;       // raw record data, as received or as encoded
    // Decoded data by type:
    QString target;         // PTR: the pointed-to name; SRV: the target host
    quint16 priority = 0;   // SRV
    quint16 weight = 0;     // SRV
    quint16 port = 0;       // SRV
    QByteArrayList strings; // TXT character strings
    quint32 ipv4 = 0;       // A, host order

    QString ipv4Text() const;
};

struct Message
{
    quint16 id = 0;
    quint16 flags = 0;
    QList<Question> questions;
    QList<ResourceRecord> answers;
    QList<ResourceRecord> authorities;
    QList<ResourceRecord> additionals;

    bool isResponse() const { return flags & 0x8000; }
};

std::optional<Message> parseMessage(const QByteArray &data, QString *error = nullptr);

// Encodes a message with name compression. Record data is built from the decoded
// fields for PTR, SRV, TXT and A, taken from rdata for other types. Names that are not
// valid (empty label, label over 63 bytes, name over 255 bytes) give no message.
std::optional<QByteArray> encodeMessage(const Message &message, QString *error = nullptr);

// A query with the given questions (id 0, flags 0, as multicast DNS sends them).
std::optional<QByteArray> encodeQuery(const QList<Question> &questions);

// Presentation name <-> labels.
std::optional<QByteArrayList> nameToLabels(const QString &name);
QString labelsToName(const QByteArrayList &labels);
// Presentation name without escapes, for display ("My.TV._googlecast._tcp.local").
QString displayName(const QString &name);
// DNS names compare case-insensitively (ASCII).
QString canonicalName(const QString &name);

// Record constructors for tests and responders.
ResourceRecord ptrRecord(const QString &name, const QString &target, quint32 ttl = 4500);
ResourceRecord srvRecord(const QString &name, const QString &target, quint16 port, quint32 ttl = 120);
ResourceRecord txtRecord(const QString &name, const QByteArrayList &strings, quint32 ttl = 4500);
ResourceRecord aRecord(const QString &name, const QString &dottedIpv4, quint32 ttl = 120);

} // namespace Dns
