#pragma once
// Home of the recordings and downloads workspace: its tabs, the offline downloads and the
// listener on the download manager's progress.
#include "apps/iptv_player/models/iptv_channel_model.h"

#include <QList>
#include <QMetaObject>
#include <QObject>

class RecordingsController : public QObject
{
    Q_OBJECT
public:
    explicit RecordingsController(QObject *parent = nullptr) : QObject(parent) {}
    // The screen goes: the progress listener ends.
    void dispose();

private:
    int _recordingsTab = 0;
    int _pvrSubTab = 0;
    QList<IptvChannelModel> _downloadedChannels;
    QMetaObject::Connection _downloadProgressSubscription;
};
