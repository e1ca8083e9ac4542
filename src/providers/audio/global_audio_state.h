#pragma once
// The global audio's state: muted, the click warm-up finished, a voice playing.
// Immutable: every change makes a new value with copyWith.
#include <optional>

struct GlobalAudioState
{
    bool isMuted = false;
    bool isPrecached = false;
    bool isVoiceActive = false;

    GlobalAudioState copyWith(std::optional<bool> muted = std::nullopt, std::optional<bool> precached = std::nullopt,
                              std::optional<bool> voiceActive = std::nullopt) const
    {
        return {muted.value_or(isMuted), precached.value_or(isPrecached), voiceActive.value_or(isVoiceActive)};
    }
    bool operator==(const GlobalAudioState &) const = default;
};
