#pragma once
// Reads the property lists AirPlay receivers answer with. XML is read by a small tokenizer of
// its own (no entities, unknown elements skipped, so a key whose value is e.g. a date takes the
// next token as its value); binary lists ("bplist00") by a bounded reader of their own
// (BinaryPlist), which gives the same values without a detour through XML.
//
// Hostile replies stay cheap: the tokenizer runs in linear time over positions in the one text
// (no part of it is copied but the values it yields) and reads dictionaries and arrays nested
// at most kMaxNesting deep (deeper ones read as no value); a binary list nested deeper, cyclic
// or malformed fails with PlistUnreadable.
#include "cast/protocols/airplay/binary_plist_reader.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

struct ServerInfo
{
    QString deviceId;
    qint64 features = 0;
    QString model;
};

struct PlaybackInfo
{
    double duration = 0;
    double position = 0;
    double rate = 0;
    bool readyToPlay = false;
};

// A member of the wrong kind in a reply.
class PlistFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace PlistCodec {
constexpr int kMaxNesting = 64;

// Keys to values: QString, double ("real"), qint64 ("integer"), bool, QVariantMap, QVariantList.
// A key whose value token has no value maps to an invalid QVariant.
QVariantMap parseXmlPlist(const QString &text);
// XML or binary reply bytes; a binary list whose root is not a dictionary reads as an empty
// map, like such an XML one. Throws PlistUnreadable for a binary list that does not read.
QVariantMap parseReply(const QByteArray &bytes);

// Both throw PlistFormatError when a member has the wrong kind.
ServerInfo parseServerInfo(const QVariantMap &map);
PlaybackInfo parsePlaybackInfo(const QVariantMap &map);
} // namespace PlistCodec
