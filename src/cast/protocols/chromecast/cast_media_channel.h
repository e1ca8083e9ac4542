#pragma once
// Messages of the media namespace (GET_STATUS, LOAD) and the reading of MEDIA_STATUS reports.
#include "cast/core/cast_media.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

struct MediaStatusInfo
{
    qint64 mediaSessionId = 0;
    QString playerState;
    double currentTime = 0.0;
    std::optional<double> duration;
    double volumeLevel = 1.0;
    bool muted = false;
    std::optional<QString> idleReason;
};

class CastMediaChannel
{
public:
    QByteArray buildGetStatus();
    // No tracks: no "tracks" member.
    QByteArray buildLoad(const QString &contentId, const QString &contentType, const std::optional<QString> &title,
                         const QList<CastMediaTrack> &tracks = {});

    int nextRequestId() { return ++m_requestId; }
    // The id of the message built last.
    int lastRequestId() const { return m_requestId; }

    // None when "status" is absent or empty, or its first entry lacks an integer
    // mediaSessionId or a string playerState.
    static std::optional<MediaStatusInfo> parseMediaStatus(const QJsonObject &payload);

private:
    int m_requestId = 0;
};
