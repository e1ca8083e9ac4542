#pragma once
// The attribute list of an HLS tag, as in
//   #EXT-X-STREAM-INF:BANDWIDTH=1280000,CODECS="avc1.4d401f,mp4a.40.2",AUDIO="aud"
// NAME=VALUE pairs separated by commas; a value is a quoted string (which may hold commas)
// or a bare run up to the next comma. Read leniently: white space around names and bare
// values is dropped, names match in any case, a pair without "=" is skipped.
#include <QList>
#include <QString>
#include <QStringView>

namespace Hls {

struct Attribute
{
    QString name;  // as written
    QString value; // without its quotes
    bool quoted = false;
    // Where the value (inside its quotes) stands in the text that was read, so that a
    // rewriter can replace exactly it.
    qsizetype valueFrom = 0;
    qsizetype valueLength = 0;
};

class AttributeList
{
public:
    // `offset` is added to every position (the attribute text's place in its line).
    static AttributeList parse(QStringView text, qsizetype offset = 0);

    // The first attribute of that name, in any case; null when there is none.
    const Attribute *find(QStringView name) const;
    // Its value; a null text when absent.
    QString value(QStringView name) const;
    bool contains(QStringView name) const { return find(name) != nullptr; }

    const QList<Attribute> &items() const { return m_items; }
    bool isEmpty() const { return m_items.isEmpty(); }

private:
    QList<Attribute> m_items;
};

} // namespace Hls
