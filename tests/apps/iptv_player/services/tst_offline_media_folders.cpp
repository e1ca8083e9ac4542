// The folders the LAN proxy serves offline media from, as start-up hands them over.
#include "apps/iptv_player/services/offline_media_folders.h"
#include "test_helpers.h"

#include <QDir>
#include <QTest>

class TstOfflineMediaFolders : public QObject
{
    Q_OBJECT
private slots:
    void theDownloadsAndTheCurrentRecordingsFolder()
    {
        // The downloads manager's folder and the recorder's folder rule, asked afresh at every call.
        const QStringList folders = OfflineMediaFolders::current();
        QCOMPARE(folders.size(), 2);
        QVERIFY(folders[0].endsWith("/iptv_downloads"));
        QVERIFY(folders[1].endsWith("/iptv_recordings"));
        QVERIFY(folders[0].startsWith(QDir::homePath()));
    }
};

int main(int argc, char **argv)
{
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TstOfflineMediaFolders test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_offline_media_folders.moc"
