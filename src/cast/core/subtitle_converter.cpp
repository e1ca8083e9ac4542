/*
 * Recognises SubRip text by its first line and rewrites it line by line as WebVTT. Lines are split
 * at line feeds only, so a carriage return stays at the end of its line, and the tests for cue
 * numbers and timing lines tolerate it.
 */
#include "cast/core/subtitle_converter.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

bool isTimingLine(const QString &line) { return line.contains(QLatin1String(" --> ")); }

bool isDigitsOnly(const QString &line)
{
    const QString t = line.trimmed();
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

bool SubtitleConverter::isSrt(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (QStringView(text).mid(i).startsWith(QLatin1String("WEBVTT")))
        return false;
    const qsizetype digitsStart = i;
    while (i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
        ++i;
    // The digits must be followed by white space that holds a line feed: "1\r\n" passes, while
    // "2012 was" and a lone "12" do not.
    if (i == digitsStart)
        return false;
    // Any white space, a line feed among it.
    for (; i < text.size() && text[i].isSpace(); ++i)
        if (text[i] == QLatin1Char('\n'))
            return true;
    return false;
}

QString SubtitleConverter::srtToVtt(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    QString out = QStringLiteral("WEBVTT\n\n");
    // The header takes 8 characters and the last line may gain a line feed, so 16 spare characters
    // are enough.
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (isTimingLine(line)) {
            // "00:00:01,500 --> 00:00:02,000" becomes "00:00:01.500 --> 00:00:02.000"; commas in
            // cue text are not touched, as those lines take the path below.
            out += QString(line).replace(QLatin1Char(','), QLatin1Char('.'));
            out += QLatin1Char('\n');
            continue;
        }
        // A cue number is a line of digits right before a timing line; elsewhere such a line
        // is text (a year, a score) and stays.
        if (isDigitsOnly(line) && i + 1 < lines.size() && isTimingLine(lines[i + 1]))
            continue;
        out += line;
        out += QLatin1Char('\n');
    }
    return out;
}

QString SubtitleConverter::stripTimestampMap(const QString &text)
{
    // The line feed is optional so that a header on an unterminated last line matches too. Just
    // one is taken, which keeps the empty line after the WebVTT header block.
    static const QRegularExpression map(QStringLiteral("X-TIMESTAMP-MAP[^\\n]*\\n?"),
                                        QRegularExpression::CaseInsensitiveOption);
    return QString(text).remove(map);
}
