/*
 * Checks the tables that map role numbers to role names in the two channel list models, without
 * filling a model or starting QML. The single test builds both expected tables from a shared base
 * and compares whole hashes, so a role that is added, dropped or renumbered fails.
 */
#include "apps/iptv_player/providers/iptv_channel_list_model.h"
#include "apps/iptv_player/screens/shown_channels_model.h"
#include "test_helpers.h"

#include <QtTest>

// QML delegates read channel entries by these role names; both channel lists share the first six.
class TestChannelRoles : public QObject
{
    Q_OBJECT
private slots:
    void roleNames()
    {
        const QHash<int, QByteArray> shared{{Qt::UserRole + 1, "name"},     {Qt::UserRole + 2, "streamUrl"},
                                            {Qt::UserRole + 3, "logoUrl"},  {Qt::UserRole + 4, "category"},
                                            {Qt::UserRole + 5, "type"},     {Qt::UserRole + 6, "isFavorite"}};
        // The numbers diverge here: UserRole + 7 is "tvgId" in one model and "isPlaying" in the
        // other.
        QHash<int, QByteArray> list = shared;
        list.insert(Qt::UserRole + 7, "tvgId");
        list.insert(Qt::UserRole + 8, "tvgName");
        QHash<int, QByteArray> shown = shared;
        shown.insert(Qt::UserRole + 7, "isPlaying");
        shown.insert(Qt::UserRole + 8, "number");
        QCOMPARE(IptvChannelListModel().roleNames(), list);
        QCOMPARE(ShownChannelsModel().roleNames(), shown);
    }
};

int main(int argc, char **argv)
{
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TestChannelRoles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_channel_roles.moc"
