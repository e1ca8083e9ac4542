#pragma once
// The start-mode screen: three cards (local files, IPTV lists, the YouTube site).
// It holds no data and only navigates.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class IptvStartModeScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
public:
    static inline const QString kYoutubeFailure = QStringLiteral("No se pudo abrir YouTube en el dispositivo.");

    explicit IptvStartModeScreenState(QObject *parent = nullptr);

    static QUrl localMediaScreen();
    static QUrl lobbyScreen();
    // The video site's address that the third card opens.
    static QUrl youtubeAddress();

    Q_INVOKABLE void _navigateToLocal();
    Q_INVOKABLE void _navigateToOnline();
    // Opens the site in the system browser; a failure is logged and shown as a red notice.
    Q_INVOKABLE void navigateToYoutube() { _navigateToYoutube(); }
    QCoro::Task<> _navigateToYoutube();
};
