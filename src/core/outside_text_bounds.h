#pragma once
// How long a text from outside may be once read: names, titles, groups, addresses, ids and every
// other single-line field of a list, a guide, a portal answer, a receiver's reply or a folder,
// and descriptions. No real list or guide comes near these bounds; a longer text is cut where it
// is read, so that one hostile entry cannot cost the window seconds and gigabytes wherever it is
// shown, searched or compared. Lengths are in UTF-16 units, as a QString counts them, and a cut
// never splits a character (a UTF-8 sequence or a surrogate pair).
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <string>

namespace OutsideText {

constexpr qsizetype kMaxLineChars = 4096;
constexpr qsizetype kMaxDescriptionChars = 65536;

// UTF-8 bytes that always hold the first `maxChars` UTF-16 units of a text whole (three bytes make
// one unit at worst), with room for a character cut short at the end: a reader may keep this many
// and cut precisely later.
constexpr qsizetype utf8BytesEnoughFor(qsizetype maxChars) { return 3 * maxChars + 4; }

// How many leading bytes of the UTF-8 text [b, b + size) to keep so that it decodes to at most
// `maxChars` UTF-16 units, ending on a character boundary. A byte that starts no valid sequence
// counts as one unit (the decoder makes at most one replacement character of it).
inline qsizetype utf8PrefixBytes(const char *b, qsizetype size, qsizetype maxChars)
{
    if (size <= maxChars)
        return size; // no byte decodes to more than one unit
    const auto *u = reinterpret_cast<const unsigned char *>(b);
    auto continuation = [u, size](qsizetype i) { return i < size && (u[i] & 0xc0) == 0x80; };
    qsizetype i = 0, units = 0;
    while (i < size) {
        const unsigned char c = u[i];
        int len = 1;
        if (c >= 0xc2 && c <= 0xdf && continuation(i + 1))
            len = 2;
        else if (c >= 0xe0 && c <= 0xef && continuation(i + 1) && continuation(i + 2))
            len = 3;
        else if (c >= 0xf0 && c <= 0xf4 && continuation(i + 1) && continuation(i + 2) && continuation(i + 3))
            len = 4;
        const int charUnits = len == 4 ? 2 : 1;
        if (units + charUnits > maxChars)
            break;
        units += charUnits;
        i += len;
    }
    return i;
}

// The text cut to at most `maxChars` UTF-16 units; a pair is never split.
inline QString cut(QString text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return text;
    qsizetype n = maxChars;
    if (n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    text.truncate(n);
    return text;
}

// The UTF-8 text cut so that it decodes to at most `maxChars` UTF-16 units.
inline QByteArray cutUtf8(QByteArray utf8, qsizetype maxChars)
{
    const qsizetype keep = utf8PrefixBytes(utf8.constData(), utf8.size(), maxChars);
    if (keep < utf8.size())
        utf8.truncate(keep);
    return utf8;
}

inline void cutUtf8(std::string &utf8, qsizetype maxChars)
{
    const qsizetype keep = utf8PrefixBytes(utf8.data(), qsizetype(utf8.size()), maxChars);
    if (size_t(keep) < utf8.size())
        utf8.resize(size_t(keep));
}

// Decodes at most `maxChars` UTF-16 units of the UTF-8 text [b, b + size): the rest is never decoded.
inline QString fromUtf8(const char *b, qsizetype size, qsizetype maxChars)
{
    return QString::fromUtf8(b, utf8PrefixBytes(b, size, maxChars));
}

inline QString line(const QString &text) { return cut(text, kMaxLineChars); }
inline QString description(const QString &text) { return cut(text, kMaxDescriptionChars); }

} // namespace OutsideText
