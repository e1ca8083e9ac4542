#pragma once
// A small AirPlay video receiver on the loopback HTTP server, for the sender's tests: it
// answers "/server-info", "/play", "/playback-info", "/stop", "/scrub" and "/rate", writes its
// property lists with libplist (XML or binary), and can be told to answer a request with a
// status of choice or never. On "/play" it runs ffprobe on the Content-Location address,
// as a real receiver would fetch it, without blocking the event loop.
#include "loopback_http_server.h"

#include <plist/plist.h>

#include <QProcess>
#include <QVariantMap>
#include <memory>

class FakeAirPlayReceiver
{
public:
    enum class Format { xml, binary };

    FakeAirPlayReceiver()
    {
        for (const QByteArray path : {"/server-info", "/play", "/playback-info", "/stop", "/scrub", "/rate"})
            m_http.route(path, [this, path](const LoopbackRequest &r) { return answer(path, r); });
    }

    LoopbackHttpServer &http() { return m_http; }
    quint16 port() const { return m_http.port(); }

    Format format = Format::xml;
    QVariantMap serverInfo{{"deviceid", "58:55:CA:1A:2B:3C"}, {"features", qint64(0x5A7FFFF7)}, {"model", "AppleTV3,2"}};
    QVariantMap playbackInfo{{"readyToPlay", false}};
    // Scripted answers per path: a status other than 200, or -1 for no answer at all.
    QHash<QByteArray, int> scripted;
    // Bodies per path sent as they stand with status 200 (a malformed or hostile reply).
    QHash<QByteArray, QByteArray> rawReplies;

    // ffprobe's JSON for the last "/play" address, once it has run.
    QByteArray probeOutput;
    int probeExitCode = -100;
    QString playedUrl;

    // A property list of the map, in the chosen form.
    static QByteArray encode(const QVariantMap &map, Format format)
    {
        plist_t dict = toPlist(map);
        char *out = nullptr;
        uint32_t length = 0;
        if (format == Format::xml)
            plist_to_xml(dict, &out, &length);
        else
            plist_to_bin(dict, &out, &length);
        const QByteArray bytes(out, int(length));
        if (format == Format::xml)
            plist_to_xml_free(out);
        else
            plist_to_bin_free(out);
        plist_free(dict);
        return bytes;
    }

private:
    static plist_t toPlist(const QVariant &v)
    {
        switch (v.typeId()) {
        case QMetaType::Bool: return plist_new_bool(v.toBool());
        case QMetaType::Double: return plist_new_real(v.toDouble());
        case QMetaType::LongLong:
        case QMetaType::Int: return plist_new_uint(uint64_t(v.toLongLong()));
        case QMetaType::QVariantList: {
            plist_t array = plist_new_array();
            for (const QVariant &item : v.toList())
                plist_array_append_item(array, toPlist(item));
            return array;
        }
        case QMetaType::QVariantMap: {
            plist_t dict = plist_new_dict();
            const QVariantMap map = v.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                plist_dict_set_item(dict, it.key().toUtf8().constData(), toPlist(it.value()));
            return dict;
        }
        default: return plist_new_string(v.toString().toUtf8().constData());
        }
    }

    LoopbackResponse answer(const QByteArray &path, const LoopbackRequest &r)
    {
        const int status = scripted.value(path, 200);
        if (status < 0) {
            LoopbackResponse silent;
            silent.stall = true;
            return silent;
        }
        if (status != 200)
            return {status, {{"Content-Type", "text/plain"}}, "no"};
        if (path == "/play")
            probe(r.body);
        if (rawReplies.contains(path))
            return {200, {{"Content-Type", "application/x-apple-binary-plist"}}, rawReplies.value(path)};
        const QByteArray type = format == Format::xml ? "text/x-apple-plist+xml" : "application/x-apple-binary-plist";
        if (path == "/server-info")
            return {200, {{"Content-Type", type}}, encode(serverInfo, format)};
        if (path == "/playback-info")
            return {200, {{"Content-Type", type}}, encode(playbackInfo, format)};
        return {200, {}, {}};
    }

    void probe(const QByteArray &body)
    {
        for (const QByteArray &line : body.split('\n'))
            if (line.startsWith("Content-Location: "))
                playedUrl = QString::fromUtf8(line.mid(18));
        probeOutput.clear();
        probeExitCode = -100;
        auto *process = new QProcess(&m_http);
        QObject::connect(process, &QProcess::finished, &m_http, [this, process](int code) {
            probeOutput = process->readAllStandardOutput();
            probeExitCode = code;
            process->deleteLater();
        });
        process->start("ffprobe", {"-v", "error", "-show_streams", "-of", "json", playedUrl});
    }

    LoopbackHttpServer m_http;
};
