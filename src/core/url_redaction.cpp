#include "core/url_redaction.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace {
const QString kMask = QStringLiteral("***");

bool isSecretQueryKey(const QString &key)
{
    static const QRegularExpression re(
        QStringLiteral("^(token|access_token|auth|auth_token|key|api_key|apikey|password|pass|passwd|pwd|"
                       "username|user|u|p|sig|signature|hdnts|hdnea|jwt|session|sessionid|secret|wmsauthsign|st|e)$"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(key).hasMatch();
}

// Xtream-style servers put the account in the path: /live/U/P/ID.ext, /movie/U/P/ID.ext,
// /series/U/P/ID.ext, /timeshift/U/P/..., or bare /U/P/ID.
QString redactPath(const QString &path)
{
    QStringList segs = path.split(QLatin1Char('/'));
    // segs[0] is empty for absolute paths.
    static const QStringList kinds = {QStringLiteral("live"), QStringLiteral("movie"), QStringLiteral("series"),
                                      QStringLiteral("timeshift"), QStringLiteral("play")};
    for (int i = 1; i + 2 < segs.size(); ++i) {
        if (kinds.contains(segs[i].toLower()) && !segs[i + 1].isEmpty() && !segs[i + 2].isEmpty()) {
            segs[i + 1] = kMask;
            segs[i + 2] = kMask;
            return segs.join(QLatin1Char('/'));
        }
    }
    if (segs.size() == 4 && !segs[1].isEmpty() && !segs[2].isEmpty() && !segs[3].isEmpty()) {
        static const QRegularExpression idRe(QStringLiteral("^\\d+(\\.[A-Za-z0-9]+)?$"));
        if (idRe.match(segs[3]).hasMatch()) {
            segs[1] = kMask;
            segs[2] = kMask;
            return segs.join(QLatin1Char('/'));
        }
    }
    return path;
}
} // namespace

namespace UrlRedaction {

QString redactUrl(const QString &text)
{
    QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return text;
    bool changed = false;
    if (!url.userInfo().isEmpty()) {
        url.setUserInfo(kMask);
        changed = true;
    }
    const QString path = url.path(QUrl::FullyEncoded);
    const QString newPath = redactPath(path);
    if (newPath != path) {
        url.setPath(newPath, QUrl::StrictMode);
        changed = true;
    }
    if (url.hasQuery()) {
        QUrlQuery q(url);
        auto items = q.queryItems(QUrl::FullyEncoded);
        bool qChanged = false;
        for (auto &item : items) {
            if (isSecretQueryKey(item.first)) {
                item.second = kMask;
                qChanged = true;
            }
        }
        if (qChanged) {
            QUrlQuery nq;
            nq.setQueryItems(items);
            url.setQuery(nq.query(QUrl::FullyEncoded), QUrl::StrictMode);
            changed = true;
        }
    }
    return changed ? url.toString(QUrl::FullyEncoded) : text;
}

QString redactText(const QString &text)
{
    static const QRegularExpression urlRe(QStringLiteral("[A-Za-z][A-Za-z0-9+.-]*://[^\\s\"'<>]+"));
    QString out;
    qsizetype last = 0;
    auto it = urlRe.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        out += redactUrl(m.captured());
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

} // namespace UrlRedaction
