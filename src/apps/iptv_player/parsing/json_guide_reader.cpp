/*
 * Parses a JSON programme guide held in memory into an EpgGuide. A pull reader walks the bytes
 * once, and each channel object is first read whole into plain structs, then checked for value
 * kinds and handed to the guide builder as lookup names, text slices and programmes. Two kinds of
 * failure are kept apart by exception type: a SyntaxError abandons everything and yields an empty
 * guide, while a TypeError stops the collecting but lets the remaining text be checked for syntax.
 * The order matters: a channel's lookup names are registered before its events are checked, and
 * its programmes are handed over only once all its events have passed.
 */
#include "apps/iptv_player/parsing/json_guide_reader.h"

#include "apps/iptv_player/parsing/utf8_scan.h"
#include "core/outside_text_bounds.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Absent is never returned by the reader; it is the starting value of a Field and means that the
// member did not occur.
enum class Kind { Absent, Null, Bool, Int, Double, String, Array, Object };

const char *kindName(Kind k)
{
    switch (k) {
    case Kind::Absent: return "absent";
    case Kind::Null: return "null";
    case Kind::Bool: return "bool";
    case Kind::Int: return "int";
    case Kind::Double: return "double";
    case Kind::String: return "String";
    case Kind::Array: return "List";
    case Kind::Object: return "Map";
    }
    return "?";
}

// Thrown when the text breaks the JSON grammar. The message pointer is not copied, so it must
// point to a string literal.
struct SyntaxError
{
    qsizetype offset;
    const char *what;
};

// A small strict JSON reader (RFC 8259) over UTF-8 bytes. Invalid UTF-8 inside strings is
// carried through and shown as U+FFFD when the text becomes a QString.
class Reader
{
public:
    // Only the pointers are kept, so the bytes must outlive the reader. No terminating zero is
    // assumed: reads are checked against the end pointer.
    Reader(const char *b, const char *e) : m_begin(b), m_p(b), m_end(e) {}

    [[noreturn]] void fail(const char *what) const { throw SyntaxError{qsizetype(m_p - m_begin), what}; }

    void ws()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }
    bool atEnd() const { return m_p >= m_end; }

    // Reads an object, calling onMember(name) with the reader just before each member's value;
    // onMember must read or skip that value.
    template<typename OnMember>
    void members(OnMember &&onMember)
    {
        expect('{');
        if (consume('}'))
            return;
        std::string key;
        // A comma must be followed by another member name, so {"a":1,} fails at the closing brace.
        // A repeated name calls onMember again; nothing is merged here. The key buffer is reused,
        // so the reference passed to onMember holds only for that call.
        do {
            if (peek() != '"')
                fail("Expected a member name");
            string(key);
            expect(':');
            onMember(key);
        } while (consume(','));
        expect('}');
    }

    // Skips white space but leaves the byte itself unread. consume(), expect() and kindAhead() all
    // go through here, so their callers need not skip blanks, and after kindAhead() the position
    // is exactly on the value's first byte.
    char peek()
    {
        ws();
        if (m_p >= m_end)
            fail("Unexpected end of input");
        return *m_p;
    }
    bool consume(char c)
    {
        if (peek() == c) {
            ++m_p;
            return true;
        }
        return false;
    }
    void expect(char c)
    {
        if (!consume(c))
            fail("Unexpected character");
    }

    Kind kindAhead()
    {
        switch (peek()) {
        case '"': return Kind::String;
        case '[': return Kind::Array;
        case '{': return Kind::Object;
        case 't': case 'f': return Kind::Bool;
        case 'n': return Kind::Null;
        // Any other byte also lands here, so a stray character is rejected by number(), not at
        // this point.
        default: return Kind::Int; // a number; the exact kind is known once read
        }
    }

    // Reads a string into out (UTF-8, escapes decoded), keeping about its first `keepBytes`
    // bytes (a few more when a character straddles them): the rest is checked and dropped.
    void string(std::string &out, size_t keepBytes = std::string::npos)
    {
        expect('"');
        out.clear();
        for (;;) {
            const char *q = m_p;
            // Runs of plain bytes are copied in one go. The scan stops only at a quote, a
            // backslash, a control character or the end of the input, and the code below tells
            // these four apart.
            while (q < m_end && *q != '"' && *q != '\\' && static_cast<unsigned char>(*q) >= 0x20)
                ++q;
            if (out.size() < keepBytes)
                out.append(m_p, std::min(size_t(q - m_p), keepBytes - out.size()));
            m_p = q;
            if (m_p >= m_end)
                fail("Unterminated string");
            const char c = *m_p++;
            if (c == '"')
                return;
            if (c != '\\') {
                // Steps back so that the reported offset is that of the offending byte.
                --m_p;
                fail("Control character in string");
            }
            if (m_p >= m_end)
                fail("Unterminated string");
            const char esc = *m_p++;
            // The budget is used up: escapes are still validated, so a cut text is held to the
            // same grammar as a kept one. Surrogate halves need no pairing here because nothing is
            // stored.
            if (out.size() >= keepBytes) {
                if (esc == 'u') {
                    hex4();
                    continue;
                }
                // strchr also finds the terminating zero of its list, so a zero byte after the
                // backslash needs its own test.
                if (!std::strchr("\"\\/bfnrt", esc) || esc == '\0') {
                    --m_p;
                    fail("Invalid escape");
                }
                continue;
            }
            switch (esc) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '/': out.push_back('/'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                char32_t cp = hex4();
                if (cp >= 0xd800 && cp <= 0xdbff && m_end - m_p >= 6 && m_p[0] == '\\' && m_p[1] == 'u') {
                    const char *save = m_p;
                    m_p += 2;
                    const char32_t lo = hex4();
                    if (lo >= 0xdc00 && lo <= 0xdfff)
                        cp = 0x10000 + ((cp - 0xd800) << 10) + (lo - 0xdc00);
                    else
                        m_p = save;
                }
                appendUtf8(out, cp);
                break;
            }
            default:
                --m_p;
                fail("Invalid escape");
            }
        }
    }

    // Reads a number: Int when it has no fraction or exponent and fits 64 bits, else Double.
    Kind number(qint64 &intValue)
    {
        ws();
        const char *b = m_p;
        if (m_p < m_end && *m_p == '-')
            ++m_p;
        if (m_p >= m_end || *m_p < '0' || *m_p > '9')
            fail("Unexpected character");
        // A leading zero ends the integer part. For 012 only the 0 is taken, and the caller then
        // fails on the 1, where it expects a comma, a bracket or the end.
        if (*m_p == '0') {
            ++m_p;
        } else {
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
        }
        bool integral = true;
        if (m_p < m_end && *m_p == '.') {
            integral = false;
            ++m_p;
            if (m_p >= m_end || *m_p < '0' || *m_p > '9')
                fail("Invalid number");
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            integral = false;
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (m_p >= m_end || *m_p < '0' || *m_p > '9')
                fail("Invalid number");
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
        }
        if (!integral)
            return Kind::Double;
        // The conversion fails only on overflow, since the digits were checked above:
        // 9223372036854775808 is one too large and is reported as Double. For Double, intValue
        // carries no usable result.
        bool ok = false;
        intValue = QByteArrayView(b, m_p - b).toLongLong(&ok);
        return ok ? Kind::Int : Kind::Double;
    }

    // Does not look at what follows the word; in "truex" the x is rejected by the caller's next
    // expect() or end check.
    void word(const char *w)
    {
        const size_t n = std::strlen(w);
        if (size_t(m_end - m_p) < n || std::memcmp(m_p, w, n) != 0)
            fail("Unexpected character");
        m_p += n;
    }

    // Reads any value, keeping nothing; returns its kind.
    Kind skip(int depth = 0)
    {
        // Each nested array or object costs stack frames, so the depth is bounded to keep hostile
        // input from exhausting the stack. The count starts at 0 for each outside call.
        if (depth > 512)
            fail("Nesting too deep");
        const Kind k = kindAhead();
        switch (k) {
        case Kind::String: {
            std::string nothing;
            string(nothing, 0);
            return k;
        }
        case Kind::Bool:
            // Reading the byte directly is valid because kindAhead() has already moved past white
            // space and checked the end.
            if (*m_p == 't')
                word("true");
            else
                word("false");
            return k;
        case Kind::Null:
            word("null");
            return k;
        case Kind::Array:
            expect('[');
            if (consume(']'))
                return k;
            do
                skip(depth + 1);
            while (consume(','));
            expect(']');
            return k;
        case Kind::Object:
            members([this, depth](const std::string &) { skip(depth + 1); });
            return k;
        default: {
            qint64 v;
            return number(v);
        }
        }
    }

private:
    char32_t hex4()
    {
        if (m_end - m_p < 4)
            fail("Invalid escape");
        char32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_p++;
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= char32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= char32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= char32_t(c - 'A' + 10);
            else {
                --m_p;
                fail("Invalid escape");
            }
        }
        return v;
    }
    // Picks one to four bytes by the size of the code point. For 0xe9 the two-byte form gives 0xc3
    // (0xc0 | 3) and 0xa9 (0x80 | 0x29).
    static void appendUtf8(std::string &out, char32_t cp)
    {
        if (cp >= 0xd800 && cp <= 0xdfff)
            cp = 0xfffd; // a lone surrogate cannot be carried in UTF-8
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xc0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3f)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xe0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3f)));
            out.push_back(char(0x80 | (cp & 0x3f)));
        } else {
            out.push_back(char(0xf0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3f)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3f)));
            out.push_back(char(0x80 | (cp & 0x3f)));
        }
    }

    const char *m_begin;
    const char *m_p;
    const char *m_end;
};

// Thrown when the JSON is well formed but a value has a kind the guide does not accept. It is
// caught per channel, unlike SyntaxError, which passes through that handler to the outer one.
struct TypeError
{
    QString what;
};

// One member value as read: its kind and, for the kinds the guide uses, its value.
struct Field
{
    Kind kind = Kind::Absent;
    qint64 intValue = 0;
    std::string text;
};

// A text is kept up to what its bound can use (`maxChars`, 0 for a value that is not kept).
void readField(Reader &r, Field &f, qsizetype maxChars)
{
    // The kind is overwritten on every call, so for a repeated member the last one counts. The
    // text may then be left over from an earlier one; use it only when kind is String.
    f.kind = r.kindAhead();
    if (f.kind == Kind::String && maxChars > 0) {
        r.string(f.text, size_t(OutsideText::utf8BytesEnoughFor(maxChars)));
    } else if (f.kind == Kind::Int) {
        // number() settles the provisional kind: 1700000000 stays Int, while 1.7e9 becomes Double
        // and is later refused as a time.
        f.kind = r.number(f.intValue);
    } else {
        r.skip();
    }
}

struct Event
{
    bool isObject = false;
    // Of c and g only the kind is used, for the type check; their values are dropped while
    // reading.
    Field hi, hf, t, d, c, g;
};

struct Channel
{
    Field name;
    // Kept apart from the list so that a wrong kind can be reported later, after the channel's
    // name has been registered.
    Kind eventsKind = Kind::Absent;
    std::vector<Event> events;
};

void readEvent(Reader &r, Event &ev)
{
    ev.isObject = r.kindAhead() == Kind::Object;
    if (!ev.isObject) {
        r.skip();
        return;
    }
    r.members([&r, &ev](const std::string &key) {
        if (key == "hi")
            readField(r, ev.hi, 0);
        else if (key == "hf")
            readField(r, ev.hf, 0);
        else if (key == "t")
            readField(r, ev.t, OutsideText::kMaxLineChars);
        else if (key == "d")
            readField(r, ev.d, OutsideText::kMaxDescriptionChars);
        else if (key == "c")
            readField(r, ev.c, 0);
        else if (key == "g")
            readField(r, ev.g, 0);
        else
            r.skip();
    });
}

void readChannel(Reader &r, Channel &ch)
{
    r.members([&r, &ch](const std::string &key) {
        if (key == "name") {
            readField(r, ch.name, OutsideText::kMaxLineChars);
        } else if (key == "events") {
            // A repeated "events" member replaces the earlier one instead of adding to it.
            ch.events.clear();
            ch.eventsKind = r.kindAhead();
            if (ch.eventsKind != Kind::Array) {
                r.skip();
                return;
            }
            r.expect('[');
            if (r.consume(']'))
                return;
            do {
                // An entry is made even for an element that is not an object; isObject stays false
                // and the element is passed over later without an error.
                ch.events.emplace_back();
                readEvent(r, ch.events.back());
            } while (r.consume(','));
            r.expect(']');
        } else {
            r.skip();
        }
    });
}

void requireKind(const Field &f, Kind wanted, const char *what)
{
    // Missing and null values pass, so callers must still test the kind before using the value. A
    // string in "hi" gives "type 'String' is not a subtype of type 'int?' (hi)".
    if (f.kind == Kind::Absent || f.kind == Kind::Null || f.kind == wanted)
        return;
    throw TypeError{QStringLiteral("type '%1' is not a subtype of type '%2?' (%3)")
                        .arg(QLatin1StringView(kindName(f.kind)), QLatin1StringView(kindName(wanted)),
                             QLatin1StringView(what))};
}

QString lowerTrim(const QString &s)
{
    const QByteArray u = s.toLower().toUtf8();
    const char *b = u.constData(), *e = b + u.size();
    Utf8Scan::trim(b, e);
    return QString::fromUtf8(b, e - b);
}

// ".tv" removed, "_" as blank, every run of white space as one blank, trimmed.
QString simplified(const QString &lowerTrimmed)
{
    // The order matters: underscores become blanks before runs are collapsed, so "la_1.tv _hd"
    // goes through "la_1 _hd" and "la 1  hd" to "la 1 hd".
    QString s = lowerTrimmed;
    s.remove(QLatin1StringView(".tv"));
    s.replace(QLatin1Char('_'), QLatin1Char(' '));
    const QByteArray u = s.toUtf8();
    std::string out;
    const char *p = u.constData(), *e = p + u.size();
    while (p < e) {
        // White space is recognised in the UTF-8 bytes and may take several of them, hence the
        // step by n. Other bytes are copied one at a time, which leaves multi-byte characters
        // intact.
        if (int n = Utf8Scan::spaceAt(p, e)) {
            while ((n = Utf8Scan::spaceAt(p, e)))
                p += n;
            out.push_back(' ');
        } else {
            out.push_back(*p++);
        }
    }
    const char *b = out.data(), *oe = b + out.size();
    Utf8Scan::trim(b, oe);
    return QString::fromUtf8(b, oe - b);
}

// Text of a field (null and absent as empty), trimmed, then cut to `maxChars`.
std::pair<const char *, const char *> trimmedText(const Field &f, qsizetype maxChars)
{
    // The two null pointers compare equal, so callers see the same empty range as for a blank
    // text. Otherwise the range points into the field's own string and is valid only while that
    // field lives unchanged.
    if (f.kind != Kind::String)
        return {nullptr, nullptr};
    const char *b = f.text.data(), *e = b + f.text.size();
    Utf8Scan::trim(b, e);
    return {b, b + OutsideText::utf8PrefixBytes(b, e - b, maxChars)};
}

} // namespace

namespace JsonGuideReader {

JsonGuideResult _parseJsonEpgStatic(QByteArrayView utf8)
{
    EpgGuide::Builder builder;
    QByteArray &text = builder.text();
    // Returns where the slice starts, taken before the append. Offsets are stored instead of
    // pointers because the buffer may move as it grows.
    auto keep = [&text](const char *b, const char *e) {
        const quint32 offset = quint32(text.size());
        text.append(b, e - b);
        return offset;
    };

    QString typeError;
    Reader r(utf8.data(), utf8.data() + utf8.size());
    try {
        // Empty or all-blank input fails here with a SyntaxError, because there is no value to
        // look at.
        if (r.kindAhead() != Kind::Array) {
            const Kind k = r.skip();
            typeError = QStringLiteral("type '%1' is not a subtype of type 'List<dynamic>'")
                            .arg(QLatin1StringView(kindName(k)));
        } else {
            r.expect('[');
            if (!r.consume(']')) {
                do {
                    // Elements that are not objects are skipped without counting as an error. Each
                    // continue in this loop jumps to its condition, so the comma after the element
                    // is still consumed.
                    if (!typeError.isEmpty() || r.kindAhead() != Kind::Object) {
                        r.skip(); // after a type error the rest is only checked for syntax
                        continue;
                    }
                    Channel ch;
                    // The whole object is consumed before any kind is checked. A TypeError below
                    // therefore leaves the reader just after the channel, and the loop can go on
                    // checking syntax from there.
                    readChannel(r, ch);
                    try {
                        requireKind(ch.name, Kind::String, "name");
                        // A channel with a missing, null or empty name has no key to file
                        // programmes under, so it is dropped together with its events.
                        if (ch.name.kind != Kind::String || ch.name.text.empty())
                            continue;
                        const QString name = OutsideText::fromUtf8(ch.name.text.data(), qsizetype(ch.name.text.size()),
                                                                   OutsideText::kMaxLineChars);
                        const QString lower = lowerTrim(name);
                        builder.setLookupName(lower, name);
                        const QString simple = simplified(lower);
                        // A name such as ".tv" simplifies to nothing and gets only its lower-case
                        // lookup name.
                        if (!simple.isEmpty())
                            builder.setLookupName(simple, name);

                        if (ch.eventsKind != Kind::Absent && ch.eventsKind != Kind::Null && ch.eventsKind != Kind::Array)
                            throw TypeError{QStringLiteral("type '%1' is not a subtype of type 'List<dynamic>?' (events)")
                                                .arg(QLatin1StringView(kindName(ch.eventsKind)))};
                        std::vector<EpgGuide::Programme> programmes;
                        for (const Event &ev : ch.events) {
                            if (!ev.isObject)
                                continue;
                            requireKind(ev.hi, Kind::Int, "hi");
                            requireKind(ev.hf, Kind::Int, "hf");
                            requireKind(ev.t, Kind::String, "t");
                            requireKind(ev.d, Kind::String, "d");
                            requireKind(ev.c, Kind::String, "c");
                            requireKind(ev.g, Kind::String, "g");
                            const auto [tb, te] = trimmedText(ev.t, OutsideText::kMaxLineChars);
                            // Both times and a title that is not blank are needed; an event
                            // lacking one is left out while the rest of the channel is kept.
                            if (ev.hi.kind != Kind::Int || ev.hf.kind != Kind::Int || tb == te)
                                continue;
                            constexpr qint64 kLimitSecs = 8640000000000LL; // the range of representable instants
                            // Tested before multiplying: the limit times 1000 is 8.64e15, well
                            // inside 64 bits, whereas an unchecked value could overflow.
                            if (ev.hi.intValue > kLimitSecs || ev.hi.intValue < -kLimitSecs
                                || ev.hf.intValue > kLimitSecs || ev.hf.intValue < -kLimitSecs)
                                throw TypeError{QStringLiteral("time out of range")};
                            EpgGuide::Programme p;
                            p.startMs = ev.hi.intValue * 1000;
                            p.stopMs = ev.hf.intValue * 1000;
                            p.titleLength = quint32(te - tb);
                            p.titleOffset = keep(tb, te);
                            const auto [db, de] = trimmedText(ev.d, OutsideText::kMaxDescriptionChars);
                            // A missing, null or blank description is marked with the sentinel
                            // length, so its offset means nothing.
                            if (db == de) {
                                p.descLength = EpgGuide::Programme::kNoDescription;
                            } else {
                                p.descLength = quint32(de - db);
                                p.descOffset = keep(db, de);
                            }
                            programmes.push_back(p);
                        }
                        // Reached only when no event raised a TypeError. A channel without events
                        // still creates its key, with an empty list that replaces what an earlier
                        // channel of the same name had.
                        builder.setProgrammes(builder.keyFor(name), std::move(programmes));
                    } catch (const TypeError &e) {
                        typeError = e.what;
                    }
                } while (r.consume(','));
                r.expect(']');
            }
        }
        // atEnd() does not skip white space itself, so trailing blanks are passed first; anything
        // else after the value makes the whole text invalid, even if all channels were read.
        r.ws();
        if (!r.atEnd())
            r.fail("Unexpected character after the value");
    } catch (const SyntaxError &e) {
        // Text that is not JSON at all gives nothing.
        return {EpgGuide::Builder().finish(),
                QStringLiteral("FormatException: %1 (at offset %2)").arg(QLatin1StringView(e.what)).arg(e.offset)};
    }
    // Serves both the complete and the partial result; only a type error leaves the message
    // non-empty.
    return {builder.finish(), typeError};
}

} // namespace JsonGuideReader
