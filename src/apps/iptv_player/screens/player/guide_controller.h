#pragma once
// Home of the programme guide (grid and list): the channels it shows after its search, the
// expanded rows of the phone list, and the two linked vertical scrolls of the grid.
#include "apps/iptv_player/models/iptv_channel_model.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

class ScrollController;

class GuideController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *epgChannelScrollController READ epgChannelScrollControllerObject CONSTANT)
    Q_PROPERTY(QObject *epgGridScrollController READ epgGridScrollControllerObject CONSTANT)
    // The guide's search field reports whether it holds focus (Back clears the search then).
    Q_PROPERTY(bool searchFieldHasFocus READ searchFieldHasFocus WRITE setSearchFieldHasFocus NOTIFY searchFieldHasFocusChanged)

public:
    explicit GuideController(QObject *parent = nullptr);

    // Each scroll follows the other; the flags stop the two listeners from answering each other.
    void _linkScrollControllers();
    ScrollController *epgChannelScrollController() const { return _epgChannelScrollController; }
    ScrollController *epgGridScrollController() const { return _epgGridScrollController; }
    QObject *epgChannelScrollControllerObject() const;
    QObject *epgGridScrollControllerObject() const;

    bool searchFieldHasFocus() const { return m_searchFieldHasFocus; }
    void setSearchFieldHasFocus(bool focused);

signals:
    void searchFieldHasFocusChanged();

private:
    QSet<QString> _expandedEpgChannels;
    std::optional<QList<IptvChannelModel>> _epgVisibleChannels;
    ScrollController *_epgChannelScrollController = nullptr;
    ScrollController *_epgGridScrollController = nullptr;
    bool _isSyncingGridScroll = false;
    bool _isSyncingChannelScroll = false;
    bool m_searchFieldHasFocus = false;
};
