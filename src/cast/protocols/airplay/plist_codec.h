#pragma once
// Reads the property lists AirPlay receivers answer with. XML is read by a small tokenizer of
// its own (no entities, unknown elements skipped, so a key whose value is e.g. a date takes the
// next token as its value); binary lists ("bplist00") are turned into XML first.
//
// Hostile replies stay cheap: the tokenizer runs in linear time and reads dictionaries and
// arrays nested at most kMaxNesting deep (deeper ones read as no value).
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

struct Token
{
    QString tag;
    QString text;
};

// Keys to values: QString, double ("real"), qint64 ("integer"), bool, QVariantMap, QVariantList.
// A key whose value token has no value maps to an invalid QVariant.
QVariantMap parseXmlPlist(const QString &text);
// XML or binary reply bytes.
QVariantMap parseReply(const QByteArray &bytes);
// The XML form of a binary property list; empty when it does not read.
QString binaryToXml(const QByteArray &bytes);

// Both throw PlistFormatError when a member has the wrong kind.
ServerInfo parseServerInfo(const QVariantMap &map);
PlaybackInfo parsePlaybackInfo(const QVariantMap &map);

QList<Token> _tokenize(QStringView text);
QVariantMap _parseDict(QStringView text, int depth = 0);
QVariantList _parseArray(QStringView text, int depth = 0);
QVariant _tokenValue(const Token &token, int depth = 0);
} // namespace PlistCodec
