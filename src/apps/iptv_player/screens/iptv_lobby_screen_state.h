#pragma once
// The playlist lobby: the user's private lists and the two built-in public lists,
// the device link for the web portal (text, QR code, address), reload, selection
// of a list (which opens the player screen), and the edit and delete dialogs of
// private lists.
#include "apps/iptv_player/models/iptv_playlist_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class IptvNotifier;

class IptvLobbyScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool fromMenu MEMBER fromMenu NOTIFY configChanged)
    Q_PROPERTY(bool returnToPlayer MEMBER returnToPlayer NOTIFY configChanged)
    Q_PROPERTY(QVariantList privatePlaylists READ privatePlaylists NOTIFY listsChanged)
    Q_PROPERTY(QVariantList systemPlaylists READ systemPlaylists NOTIFY listsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY listsChanged)
    Q_PROPERTY(bool isParsing READ isParsing NOTIFY listsChanged)
    Q_PROPERTY(QString deviceId READ deviceId NOTIFY listsChanged)
    Q_PROPERTY(QString deviceKey READ deviceKey NOTIFY listsChanged)
    Q_PROPERTY(QString uploadAddress READ uploadAddress NOTIFY listsChanged)
    Q_PROPERTY(QString uploadLinkText READ uploadLinkText CONSTANT)
    Q_PROPERTY(bool isSelecting READ isSelecting NOTIFY selectingChanged)
public:
    static inline const QString kSystemBadge = QStringLiteral("RECOMENDADA");
    static inline const QString kPrivateBadge = QStringLiteral("PRIVADA");

    explicit IptvLobbyScreenState(QObject *parent = nullptr);
    ~IptvLobbyScreenState() override;

    bool fromMenu = false;
    bool returnToPlayer = false;
    bool _autoLoadDone = false;

    // The data layer; the app's provider unless a test gives its own.
    void setNotifier(IptvNotifier *notifier);
    IptvNotifier *notifier() const;

    // Card texts and kinds by URL.
    static bool _isSystemPlaylist(const QString &url);
    static QString _getSystemPlaylistName(const QString &url, const QString &storedName);
    static QString _getSystemPlaylistDescription(const QString &url);
    // Grid geometry for an available width: ceil(W / 450) columns, 16 px gaps.
    Q_INVOKABLE static int gridColumns(double width);
    Q_INVOKABLE static double cellWidth(double width);

    QVariantList privatePlaylists() const;
    QVariantList systemPlaylists() const;
    bool isLoading() const;
    bool isParsing() const;
    QString deviceId() const;
    QString deviceKey() const;
    QString uploadAddress() const;
    QString uploadLinkText() const;
    bool isSelecting() const { return m_selecting; }

    // After the first frame: loads the lists, then auto-opens when not opened from a menu.
    Q_INVOKABLE void start();
    Q_INVOKABLE void reload();
    // The QR dialog's "Recargar Listas": reload without waiting and say so.
    Q_INVOKABLE void syncFromCloud();
    // Opens the upload page in the browser; `source` words the failure line.
    Q_INVOKABLE void openUploadPage(bool fromDialogLink = false);
    // A card's action on the list it shows (its id and address together name it). A second
    // activation while one runs is ignored.
    Q_INVOKABLE void selectPlaylistAction(qint64 playlistId, const QString &playlistUrl);
    QCoro::Task<> _selectPlaylist(IptvPlaylistModel playlist);
    QCoro::Task<> _checkAndAutoLoad();

    // Edit dialog: field checks ("" when valid), save and delete.
    Q_INVOKABLE static QString validateName(const QString &text);
    Q_INVOKABLE static QString validateUrl(const QString &text);
    // The list edited or deleted is the card's: its id and its address as shown.
    Q_INVOKABLE void saveEdit(qint64 playlistId, const QString &playlistUrl, const QString &name, const QString &url);
    Q_INVOKABLE void confirmDelete(qint64 playlistId, const QString &playlistUrl);
    Q_INVOKABLE static QString deleteMessage(const QString &name);

    // Where a chosen list opens (tests replace it).
    static QUrl playerScreen();

signals:
    void configChanged();
    void listsChanged();
    void selectingChanged();
    void playerOpened();

private:
    QMetaObject::Connection prepareIndexWhileLoading(IptvNotifier *notifier);
    QCoro::Task<> runSave(IptvPlaylistModel playlist, QString name, QString url);
    QCoro::Task<> runDelete(IptvPlaylistModel playlist);
    QVariantMap cardFor(const IptvPlaylistModel &p) const;
    void attach(IptvNotifier *notifier);
    void openPlayerOrReturn();

    QPointer<IptvNotifier> m_notifier;
    QMetaObject::Connection m_changed;
    bool m_selecting = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
