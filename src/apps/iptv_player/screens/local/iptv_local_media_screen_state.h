#pragma once
// The local media browser: three kinds to pick from (videos, photos, music), a photo
// folder played as a slideshow, and the history of recently opened files and folders,
// kept in the preferences so that it survives restarts. It decides which viewer opens a
// file and records each opening. It does not touch the shared IPTV state.
#include "apps/iptv_player/screens/local/recent_local_file.h"
#include "apps/iptv_player/screens/local/recent_local_files_model.h"
#include "core/platform/file_picker.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

class IptvLocalMediaScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecentLocalFilesModel *recentFiles READ recentFiles CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:
    static inline const QString kPickerFailure = QStringLiteral("Error al abrir el selector: ");
    static inline const QString kScanFailure = QStringLiteral("Error al escanear carpeta: ");
    static inline const QString kFolderEmptied = QStringLiteral("La carpeta de diapositivas ya no contiene fotos.");
    static inline const QString kSlideshowType = QStringLiteral("slideshow");

    // Reads the history at once (the preferences are in memory).
    explicit IptvLocalMediaScreenState(QObject *parent = nullptr);

    // The history as shown, newest first; the model mirrors it for the view.
    QList<RecentLocalFile> _recentFiles;
    // True until the history is read, and again while a picked folder is scanned.
    bool _isLoading = true;

    RecentLocalFilesModel *recentFiles() { return &m_model; }
    bool isLoading() const { return _isLoading; }

    void _loadRecentFiles();
    // Puts the entry on top (an entry with the same path goes) and writes the whole list.
    void _saveRecentFile(const QString &path, const QString &name, const QString &type);
    Q_INVOKABLE void _clearRecentFiles();
    QCoro::Task<> _pickFile(FilePicker::Kind kind, QString type);
    // Records the entry, then opens the viewer of its type (a slideshow after a new scan).
    void _openFile(const QString &path, const QString &name, const QString &type);
    QCoro::Task<> _pickFolderAndPlaySlideshow();
    QCoro::Task<> _rescanAndPlaySlideshow(QString folderPath, QString folderName);

    // The tiles, the photo dialog's two buttons and the history rows.
    Q_INVOKABLE void pickVideo();
    Q_INVOKABLE void pickMusic();
    Q_INVOKABLE void pickPhoto();
    Q_INVOKABLE void pickPhotoFolder();
    Q_INVOKABLE void openRecent(int row);

    // The screen each type opens in.
    static QUrl viewerFor(const QString &type);

    // Tests set the time entries are stamped with.
    void setClockForTesting(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

signals:
    void isLoadingChanged();
    // A picked folder holds no picture: the view shows its empty-folder dialog.
    void emptyFolderFound();

private:
    void setLoading(bool loading);
    void showHistory();
    static void showRedNotice(const QString &text);
    static void pushSlideshow(const QStringList &paths, const QString &folderName);

    RecentLocalFilesModel m_model;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
};
