#pragma once
// Where the app's sound players send their sound and find their files.
#include <QByteArray>
#include <QString>

struct AudioSettings
{
    // libmpv's audio output; empty for the default device. VIREMO_AUDIO_OUTPUT
    // overrides it ("null" runs silently, e.g. on machines without a sound device).
    QByteArray audioOutput;
    // A folder holding "assets/"; empty to search the standard places (AssetPaths).
    QString assetsRoot;

    static AudioSettings fromEnvironment();
    // Absolute file of an asset ("assets/audio/..."), empty when missing.
    QString locateAsset(const QString &assetPath) const;
};
