#pragma once
// The feature mask AirPlay receivers advertise ("features" or "ft" in their TXT record):
// "0xLOW" or "0xLOW,0xHIGH", two 32-bit hexadecimal halves.
#include <QString>
#include <cstdint>

struct AirPlayFeatures
{
    uint64_t mask = 0;

    static AirPlayFeatures parse(const QString &text);

    bool supportsVideoV1() const { return bit(0); }
    bool supportsVideoV2() const { return bit(49); }
    bool supportsVideo() const { return supportsVideoV1() || supportsVideoV2(); }
    bool supportsAudio() const { return bit(9); }
    bool supportsScreen() const { return bit(7); }
    bool requiresHapPairing() const { return bit(46) || bit(48); }

    // "AirPlayFeatures(0x…, video=…, audio=…, screen=…, hap=…)"
    QString toString() const;

private:
    bool bit(int n) const { return (mask >> n) & 1u; }
};
