#pragma once
// Makes the addresses a playlist holds absolute against the playlist's own address. The
// base is parsed once per playlist: a long playlist is mostly plain relative paths
// ("chunk_1001.ts?token=…"), which are joined to the base's folder without parsing anything.
//
// An http or https address is kept exactly as written (the server gets what the playlist
// says); anything else is resolved the standard way (as QUrl::resolved: dot segments
// removed, the base's query dropped) and given fully encoded.
#include <QString>
#include <QStringView>
#include <QUrl>

namespace Hls {

class UrlResolver
{
public:
    explicit UrlResolver(const QUrl &base);
    explicit UrlResolver(const QString &base) : UrlResolver(QUrl(base)) {}

    QString resolve(QStringView reference) const;
    // The same address as a QUrl (for the network layer).
    QUrl resolveUrl(QStringView reference) const;
    const QUrl &base() const { return m_base; }

private:
    QUrl m_base;
    // "scheme://authority" and the base up to its last "/", fully encoded and free of dot
    // segments; empty when the base has no scheme and host (then every reference goes the long way).
    QString m_origin;
    QString m_folder;
};

} // namespace Hls
