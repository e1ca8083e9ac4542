#pragma once
// The local video screen: one file from disk played full screen by the app's video
// view, from the start. The first playback error shows a red notice and closes the
// screen once; the display stays awake while it is open.
#include "apps/iptv_player/screens/local/local_full_screen_state.h"

#include <QString>

class IptvLocalPlayerScreenState : public LocalFullScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
public:
    static inline const QString kPlaybackError = QStringLiteral("Error al reproducir el archivo local.");

    explicit IptvLocalPlayerScreenState(QObject *parent = nullptr);
    ~IptvLocalPlayerScreenState() override;

    QString path() const { return m_path; }
    void setPath(const QString &path);
    QString name() const { return m_name; }
    void setName(const QString &name);

    // The video view gave up on the file (it may call again for later errors).
    Q_INVOKABLE void _onError();
    int errorCount() const { return m_errors; }

signals:
    void pathChanged();
    void nameChanged();

private:
    QString m_path;
    QString m_name;
    int m_errors = 0;
};
