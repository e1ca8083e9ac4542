/*
 * Converts DNS messages between wire bytes and Message. parseMessage() moves a Reader through the
 * header, the questions and three record sections; encodeMessage() goes the same way with a Writer
 * that compresses names. In between, a name is text in which dots and backslashes inside a label
 * are escaped, so labelsToName() and nameToLabels() must keep matching each other. The first
 * failure ends the whole conversion without a result.
 */
#include "cast/utils/dns_message.h"

#include <QHash>
#include <QHostAddress>

namespace Dns {

namespace {

// Keeps the first reason, which lies closest to the cause. A text already in the caller's string
// is kept as well, so it should be empty at the start.
void fail(QString *error, const QString &text)
{
    if (error && error->isEmpty())
        *error = text;
}

struct Reader
{
    // Held by reference, so the bytes must outlive the reader.
    const QByteArray &data;
    int pos = 0;
    QString *error = nullptr;

    int size() const { return int(data.size()); }
    // Does no bounds check; callers test the position first. The cast keeps bytes above 127 from
    // becoming negative where char is signed.
    quint8 byteAt(int i) const { return quint8(data[i]); }

    bool need(int n, int limit)
    {
        // At position 10 with limit 12, two bytes pass and three fail, as 10 > 9. Subtracting from
        // the limit avoids a sum that could overflow.
        if (n < 0 || pos > limit - n) {
            fail(error, QStringLiteral("truncated message at byte %1").arg(pos));
            return false;
        }
        return true;
    }
    bool u16(quint16 &out, int limit)
    {
        if (!need(2, limit))
            return false;
        // Network order has the high byte first: 01 02 gives 258.
        out = quint16((byteAt(pos) << 8) | byteAt(pos + 1));
        pos += 2;
        return true;
    }
    bool u32(quint32 &out, int limit)
    {
        if (!need(4, limit))
            return false;
        out = (quint32(byteAt(pos)) << 24) | (quint32(byteAt(pos + 1)) << 16) | (quint32(byteAt(pos + 2)) << 8)
              | quint32(byteAt(pos + 3));
        pos += 4;
        return true;
    }

    // Reads a possibly compressed name. The part written in place must end before
    // `limit`; pointers may lead anywhere earlier or later in the message but are
    // followed at most maxCompressionHops times.
    bool name(QString &out, int limit)
    {
        QByteArrayList labels;
        int p = pos;
        int bound = limit;
        bool jumped = false;
        int hops = 0;
        int wireLength = 1; // the final zero
        for (;;) {
            if (p >= bound) {
                fail(error, QStringLiteral("truncated name at byte %1").arg(p));
                return false;
            }
            const quint8 len = byteAt(p);
            if (len == 0) {
                if (!jumped)
                    pos = p + 1;
                break;
            }
            if ((len & 0xC0) == 0xC0) {
                if (p + 1 >= bound) {
                    fail(error, QStringLiteral("truncated name pointer at byte %1").arg(p));
                    return false;
                }
                // The low 14 bits are an offset from the start of the message: C0 0C gives 12, the
                // first byte after the header.
                const int offset = ((len & 0x3F) << 8) | byteAt(p + 1);
                // Counting the jumps is what ends a chain of pointers that leads back to itself.
                if (++hops > maxCompressionHops) {
                    fail(error, QStringLiteral("too many name compression pointers"));
                    return false;
                }
                if (offset >= size()) {
                    fail(error, QStringLiteral("name pointer outside the message"));
                    return false;
                }
                // Reading resumes behind the first pointer, wherever later ones lead. A name at
                // byte 40 with a three-letter label has its pointer at 44, so the position becomes
                // 46.
                if (!jumped)
                    pos = p + 2;
                jumped = true;
                // The target usually lies outside the current record, so from here on only the
                // message's end limits the reading.
                bound = size();
                p = offset;
                continue;
            }
            // Both top bits set was handled above, so this rejects the two mixed patterns. What
            // remains is a plain length of at most 63.
            if (len & 0xC0) {
                fail(error, QStringLiteral("unsupported label type 0x%1").arg(len, 2, 16, QLatin1Char('0')));
                return false;
            }
            if (p + 1 + len > bound) {
                fail(error, QStringLiteral("truncated label at byte %1").arg(p));
                return false;
            }
            // Counts the expanded name, so pointers can't be used to exceed the limit. "a.bc"
            // comes to 1 + 2 + 3 = 6.
            wireLength += 1 + len;
            if (wireLength > maxNameLength) {
                fail(error, QStringLiteral("name longer than 255 bytes"));
                return false;
            }
            labels.append(data.mid(p + 1, len));
            p += 1 + len;
        }
        out = labelsToName(labels);
        return true;
    }
};

bool readQuestion(Reader &r, Question &q)
{
    quint16 cls = 0;
    if (!r.name(q.name, r.size()) || !r.u16(q.type, r.size()) || !r.u16(cls, r.size()))
        return false;
    // In mDNS the top bit of a question's class asks for a unicast reply, so it is split off
    // before the class is stored. In records the same bit means cache flush.
    q.unicastResponse = cls & TopBit;
    q.cls = cls & ~TopBit;
    return true;
}

bool readRecord(Reader &r, ResourceRecord &rr)
{
    quint16 cls = 0;
    quint16 rdLength = 0;
    if (!r.name(rr.name, r.size()) || !r.u16(rr.type, r.size()) || !r.u16(cls, r.size()) || !r.u32(rr.ttl, r.size())
        || !r.u16(rdLength, r.size()))
        return false;
    rr.cacheFlush = cls & TopBit;
    rr.cls = cls & ~TopBit;
    if (!r.need(rdLength, r.size()))
        return false;
    const int start = r.pos;
    const int end = start + rdLength;
    // The raw bytes are kept for every type, which lets writeRecord() write back types it has no
    // case for.
    rr.rdata = r.data.mid(start, rdLength);
    switch (rr.type) {
    case A:
        // With exactly four bytes ensured, the read below can't fail.
        if (rdLength != 4) {
            fail(r.error, QStringLiteral("A record with %1 bytes").arg(rdLength));
            return false;
        }
        r.u32(rr.ipv4, end);
        break;
    case PTR:
        if (!r.name(rr.target, end))
            return false;
        break;
    case SRV:
        if (!r.u16(rr.priority, end) || !r.u16(rr.weight, end) || !r.u16(rr.port, end) || !r.name(rr.target, end))
            return false;
        break;
    case TXT:
        // Each string has a length byte in front: 03 "a=1" 00 gives "a=1" and an empty string. A
        // length reaching past the record fails the message.
        while (r.pos < end) {
            const int len = r.byteAt(r.pos);
            ++r.pos;
            if (!r.need(len, end))
                return false;
            rr.strings.append(r.data.mid(r.pos, len));
            r.pos += len;
        }
        break;
    default:
        break;
    }
    if (r.pos > end) {
        fail(r.error, QStringLiteral("record data overruns its length"));
        return false;
    }
    // Skips whatever the type's case did not read, so the next record starts at the right byte for
    // unknown types too.
    r.pos = end;
    return true;
}

// Writes names with compression against suffixes already written.
class Writer
{
public:
    QByteArray out;
    QString *error = nullptr;

    void u16(quint16 v)
    {
        out += char(v >> 8);
        out += char(v & 0xFF);
    }
    void u32(quint32 v)
    {
        u16(quint16(v >> 16));
        u16(quint16(v & 0xFFFF));
    }

    bool name(const QString &text)
    {
        // The name is checked in full before any of it is written.
        const auto labels = nameToLabels(text);
        if (!labels) {
            fail(error, QStringLiteral("invalid name: ") + text);
            return false;
        }
        for (int i = 0; i < labels->size(); ++i) {
            const QByteArray key = suffixKey(*labels, i);
            const auto known = m_suffixes.constFind(key);
            if (known != m_suffixes.constEnd()) {
                // If "_tcp.local" was written at byte 12, a later "x._tcp.local" becomes the label
                // "x" followed by C0 0C. A pointer ends the name, so no zero byte follows.
                u16(quint16(0xC000 | known.value()));
                return true;
            }
            // A pointer has room for 14 bits of offset. Suffixes starting further back are written
            // out but not remembered.
            if (out.size() <= 0x3FFF)
                m_suffixes.insert(key, int(out.size()));
            out += char(labels->at(i).size());
            out += labels->at(i);
        }
        out += char(0);
        return true;
    }

private:
    // Lower case lets names that differ only in case share a suffix. The length bytes keep label
    // borders apart, so "a.bc" and "ab.c" get different keys.
    static QByteArray suffixKey(const QByteArrayList &labels, int from)
    {
        QByteArray key;
        for (int i = from; i < labels.size(); ++i) {
            key += char(labels[i].size());
            key += labels[i].toLower();
        }
        return key;
    }
    QHash<QByteArray, int> m_suffixes;
};

bool writeRecord(Writer &w, const ResourceRecord &rr)
{
    if (!w.name(rr.name))
        return false;
    w.u16(rr.type);
    w.u16(quint16((rr.cls & ~TopBit) | (rr.cacheFlush ? TopBit : 0)));
    w.u32(rr.ttl);
    // Compression makes the data's size unknown until it is written, so two bytes are reserved and
    // filled in at the end. An index is kept because the buffer may move as it grows.
    const int lengthAt = int(w.out.size());
    w.u16(0);
    const int start = int(w.out.size());
    switch (rr.type) {
    case A:
        w.u32(rr.ipv4);
        break;
    case PTR:
        if (!w.name(rr.target))
            return false;
        break;
    case SRV:
        w.u16(rr.priority);
        w.u16(rr.weight);
        w.u16(rr.port);
        if (!w.name(rr.target))
            return false;
        break;
    case TXT:
        for (const QByteArray &s : rr.strings) {
            if (s.size() > 255) {
                fail(w.error, QStringLiteral("TXT string longer than 255 bytes"));
                return false;
            }
            w.out += char(s.size());
            w.out += s;
        }
        if (rr.strings.isEmpty())
            w.out += char(0); // an empty TXT record holds one empty string
        break;
    default:
        w.out += rr.rdata;
        break;
    }
    const int length = int(w.out.size()) - start;
    if (length > 0xFFFF) {
        fail(w.error, QStringLiteral("record data too long"));
        return false;
    }
    // A length of 300 is stored as 01 2C.
    w.out[lengthAt] = char(length >> 8);
    w.out[lengthAt + 1] = char(length & 0xFF);
    return true;
}

} // namespace

QString ResourceRecord::ipv4Text() const { return QHostAddress(ipv4).toString(); }

std::optional<Message> parseMessage(const QByteArray &data, QString *error)
{
    Reader r{data, 0, error};
    Message m;
    quint16 counts[4] = {};
    if (!r.u16(m.id, r.size()) || !r.u16(m.flags, r.size()))
        return std::nullopt;
    for (quint16 &c : counts)
        if (!r.u16(c, r.size()))
            return std::nullopt;
    // The counts are only claims made by the message. Nothing is reserved for them, and a count
    // larger than the data ends in a failed read.
    for (int i = 0; i < counts[0]; ++i) {
        Question q;
        if (!readQuestion(r, q))
            return std::nullopt;
        m.questions.append(q);
    }
    QList<ResourceRecord> *sections[3] = {&m.answers, &m.authorities, &m.additionals};
    for (int s = 0; s < 3; ++s) {
        for (int i = 0; i < counts[s + 1]; ++i) {
            ResourceRecord rr;
            if (!readRecord(r, rr))
                return std::nullopt;
            sections[s]->append(rr);
        }
    }
    // Bytes behind the last record are ignored.
    return m;
}

std::optional<QByteArray> encodeMessage(const Message &message, QString *error)
{
    // The header stores each count in 16 bits, so a larger list would be cut to a wrong number.
    if (message.questions.size() > 0xFFFF || message.answers.size() > 0xFFFF || message.authorities.size() > 0xFFFF
        || message.additionals.size() > 0xFFFF) {
        fail(error, QStringLiteral("too many entries"));
        return std::nullopt;
    }
    Writer w;
    w.error = error;
    w.u16(message.id);
    w.u16(message.flags);
    w.u16(quint16(message.questions.size()));
    w.u16(quint16(message.answers.size()));
    w.u16(quint16(message.authorities.size()));
    w.u16(quint16(message.additionals.size()));
    for (const Question &q : message.questions) {
        if (!w.name(q.name))
            return std::nullopt;
        w.u16(q.type);
        w.u16(quint16((q.cls & ~TopBit) | (q.unicastResponse ? TopBit : 0)));
    }
    // The order must match that of the counts above, since nothing else marks where a section
    // ends.
    for (const auto *section : {&message.answers, &message.authorities, &message.additionals})
        for (const ResourceRecord &rr : *section)
            if (!writeRecord(w, rr))
                return std::nullopt;
    return w.out;
}

// The reason for a failure is not passed on; an invalid question name just gives no result.
std::optional<QByteArray> encodeQuery(const QList<Question> &questions)
{
    Message m;
    m.questions = questions;
    return encodeMessage(m);
}

std::optional<QByteArrayList> nameToLabels(const QString &name)
{
    if (name == QLatin1String("."))
        return QByteArrayList{}; // the root
    QByteArrayList labels;
    QByteArray current;
    const QByteArray utf8 = name.toUtf8();
    for (int i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        // An escaped byte is taken literally, so "a\.b.c" gives the labels "a.b" and "c". A lone
        // backslash at the very end stays an ordinary character.
        if (c == '\\' && i + 1 < utf8.size()) {
            current += utf8[++i];
        } else if (c == '.') {
            if (current.isEmpty())
                return std::nullopt; // empty label
            labels.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // A final dot leaves nothing pending, so "local." and "local" give the same label. An empty
    // text gives no labels, like the root.
    if (!current.isEmpty())
        labels.append(current);
    // Lengths are measured on the unescaped UTF-8 bytes, so a non-ASCII letter counts more than
    // once.
    int wireLength = 1;
    for (const QByteArray &label : labels) {
        if (label.size() > maxLabelLength)
            return std::nullopt;
        wireLength += 1 + int(label.size());
    }
    if (wireLength > maxNameLength)
        return std::nullopt;
    return labels;
}

QString labelsToName(const QByteArrayList &labels)
{
    QStringList parts;
    parts.reserve(labels.size());
    for (const QByteArray &label : labels) {
        QString text = QString::fromUtf8(label);
        // Backslashes must be doubled first, or the ones added for the dots would be doubled as
        // well.
        text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        text.replace(QLatin1Char('.'), QLatin1String("\\."));
        parts << text;
    }
    return parts.join(QLatin1Char('.'));
}

// Removes the escapes for display: "Living\.Room" becomes "Living.Room". The result can't be split
// into labels again, because the borders are no longer marked.
QString displayName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == QLatin1Char('\\') && i + 1 < name.size())
            ++i;
        out += name[i];
    }
    return out;
}

// Gives names one form for comparison: "Foo.Local." becomes "foo.local". Only ASCII letters are
// folded, and a final escaped dot stays because it belongs to the label.
QString canonicalName(const QString &name)
{
    QString out = name;
    for (QChar &c : out)
        if (c.unicode() < 128)
            c = c.toLower();
    if (out.endsWith(QLatin1Char('.')) && !out.endsWith(QLatin1String("\\.")))
        out.chop(1);
    return out;
}

// Leaves cacheFlush alone, unlike the other three builders: in mDNS several devices share the PTR
// records of a service type, and a flush would discard those of the others.
ResourceRecord ptrRecord(const QString &name, const QString &target, quint32 ttl)
{
    ResourceRecord rr;
    rr.name = name;
    rr.type = PTR;
    rr.ttl = ttl;
    rr.target = target;
    return rr;
}

ResourceRecord srvRecord(const QString &name, const QString &target, quint16 port, quint32 ttl)
{
    ResourceRecord rr;
    rr.name = name;
    rr.type = SRV;
    rr.ttl = ttl;
    rr.cacheFlush = true;
    rr.target = target;
    rr.port = port;
    return rr;
}

ResourceRecord txtRecord(const QString &name, const QByteArrayList &strings, quint32 ttl)
{
    ResourceRecord rr;
    rr.name = name;
    rr.type = TXT;
    rr.ttl = ttl;
    rr.cacheFlush = true;
    rr.strings = strings;
    return rr;
}

ResourceRecord aRecord(const QString &name, const QString &dottedIpv4, quint32 ttl)
{
    ResourceRecord rr;
    rr.name = name;
    rr.type = A;
    rr.ttl = ttl;
    rr.cacheFlush = true;
    rr.ipv4 = QHostAddress(dottedIpv4).toIPv4Address();
    return rr;
}

} // namespace Dns
