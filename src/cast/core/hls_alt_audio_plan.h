#pragma once
// How an HLS source with a separate audio rendition is served as one plain stream: the best
// variant's video segments, each paired with the audio segment of the same position.
#include <QList>
#include <QString>
#include <optional>

struct HlsAltAudioSegmentPair
{
    QString videoUrl;
    QString audioUrl;
    double duration = 6.0; // seconds
};

struct HlsAltAudioPlan
{
    QString codecs = QStringLiteral("avc1.4D4028,mp4a.40.2");
    std::optional<QString> resolution;
    qint64 bandwidth = 0;
    QList<HlsAltAudioSegmentPair> pairs;
};
