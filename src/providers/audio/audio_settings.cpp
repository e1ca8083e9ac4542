/*
 * Reads the sound output from the environment, empty when unset, and looks assets up under
 * assetsRoot if one is given.
 */
#include "providers/audio/audio_settings.h"

#include "core/asset_paths.h"

AudioSettings AudioSettings::fromEnvironment()
{
    AudioSettings settings;
    settings.audioOutput = qgetenv("VIREMO_AUDIO_OUTPUT");
    return settings;
}

QString AudioSettings::locateAsset(const QString &assetPath) const
{
    return assetsRoot.isEmpty() ? AssetPaths::locate(assetPath) : AssetPaths::locateIn(assetsRoot, assetPath);
}
