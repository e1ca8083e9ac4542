#include "core/hls/hls_url_resolver.h"

namespace Hls {

namespace {

// Characters that QUrl writes unchanged in a path and a query when fully encoding. A
// reference made only of these, with no dot segment, no scheme and no fragment, resolves
// to the base's folder (or origin) followed by the reference itself.
bool isPlainCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.'
           || c == u'_' || c == u'~' || c == u'!' || c == u'$' || c == u'&' || c == u'\'' || c == u'(' || c == u')'
           || c == u'*' || c == u'+' || c == u',' || c == u';' || c == u'=' || c == u':' || c == u'@' || c == u'/'
           || c == u'?';
}

// Whether the reference (a path, possibly absolute, and a query) can be joined as written.
bool isPlainPath(QStringView ref)
{
    if (ref.isEmpty() || ref.front() == u'?')
        return false;
    bool inQuery = false;
    bool segmentStart = true;
    bool firstSegment = true;
    for (qsizetype i = 0; i < ref.size(); ++i) {
        const char16_t c = ref[i].unicode();
        if (!isPlainCharacter(c))
            return false;
        if (inQuery)
            continue;
        if (c == u'?') {
            inQuery = true;
        } else if (c == u'/') {
            segmentStart = true;
            firstSegment = false;
            continue;
        } else if (segmentStart && c == u'.') {
            return false; // "." or ".." (or a name starting with a dot: rare, so not worth telling apart)
        } else if (c == u':' && firstSegment) {
            return false; // "name:rest" reads as a scheme
        }
        segmentStart = false;
    }
    return true;
}

} // namespace

UrlResolver::UrlResolver(const QUrl &base) : m_base(base)
{
    if (m_base.scheme().isEmpty() || m_base.host().isEmpty())
        return;
    m_folder = m_base.resolved(QUrl(QStringLiteral("x"))).toString(QUrl::FullyEncoded);
    m_folder.chop(1);
    m_origin = m_base.resolved(QUrl(QStringLiteral("/"))).toString(QUrl::FullyEncoded);
    m_origin.chop(1);
}

QString UrlResolver::resolve(QStringView reference) const
{
    if (reference.startsWith(u"http://") || reference.startsWith(u"https://"))
        return reference.toString();
    if (!m_folder.isEmpty() && isPlainPath(reference)) {
        const bool fromRoot = reference.front() == u'/';
        if (!fromRoot || !reference.startsWith(u"//")) {
            const QString &prefix = fromRoot ? m_origin : m_folder;
            QString joined;
            joined.reserve(prefix.size() + reference.size());
            joined.append(prefix).append(reference);
            return joined;
        }
    }
    return m_base.resolved(QUrl(reference.toString())).toString(QUrl::FullyEncoded);
}

QUrl UrlResolver::resolveUrl(QStringView reference) const
{
    // QUrl parses a short relative reference and merges it faster than it parses the joined text.
    if (reference.startsWith(u"http://") || reference.startsWith(u"https://"))
        return QUrl(reference.toString());
    return m_base.resolved(QUrl(reference.toString()));
}

} // namespace Hls
