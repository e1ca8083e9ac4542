/*
 * Cuts an attribute text into pairs in one pass from left to right and looks them up by a linear
 * scan. Repeated names are kept in order, so a lookup finds the first.
 */
#include "core/hls/hls_attribute_list.h"

namespace Hls {

AttributeList AttributeList::parse(QStringView text, qsizetype offset)
{
    AttributeList list;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // The name runs to "=" (or to a "," that ends a pair without a value).
        const qsizetype nameFrom = i;
        while (i < n && text[i] != u'=' && text[i] != u',')
            ++i;
        const QStringView name = text.sliced(nameFrom, i - nameFrom).trimmed();
        // A name that meets a comma or the end has no value: in "A,B=1" the scan drops A and
        // starts again at B.
        if (i >= n || text[i] == u',') {
            ++i;
            continue;
        }
        ++i; // "="
        while (i < n && text[i].isSpace())
            ++i;
        Attribute a;
        a.name = name.toString();
        if (i < n && text[i] == u'"') {
            const qsizetype close = text.indexOf(u'"', i + 1);
            // Without a closing quote the value is read as a bare one, opening quote included, up
            // to the next comma.
            if (close >= 0) {
                a.quoted = true;
                a.valueFrom = i + 1;
                // For A="x,y" i is 2 and close is 6, so the value starts at 3 and has length 3.
                a.valueLength = close - i - 1;
                i = close + 1;
                while (i < n && text[i] != u',') // anything after the closing quote is dropped
                    ++i;
            }
        }
        if (!a.quoted) {
            qsizetype end = text.indexOf(u',', i);
            if (end < 0)
                end = n;
            qsizetype from = i, to = end;
            while (to > from && text[to - 1].isSpace())
                --to;
            a.valueFrom = from;
            a.valueLength = to - from;
            i = end;
        }
        a.value = text.sliced(a.valueFrom, a.valueLength).toString();
        a.valueFrom += offset;
        // A pair without a name is still read to its end, so that the scan resumes at the right
        // comma.
        if (!name.isEmpty())
            list.m_items.append(std::move(a));
        ++i; // ","
    }
    return list;
}

// The result points into this list and must not outlive it.
const Attribute *AttributeList::find(QStringView name) const
{
    for (const Attribute &a : m_items)
        if (QStringView(a.name).compare(name, Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

QString AttributeList::value(QStringView name) const
{
    const Attribute *a = find(name);
    return a ? a->value : QString();
}

} // namespace Hls
