// Credentials an older version left in the preferences file: they leave the file only for a
// secret store that keeps them across runs. Run under a private session bus with no secret
// service, so the system store's row meets a desktop without one.
#include "core/preferences.h"
#include "core/secrets/in_memory_secret_store.h"
#include "core/secrets/keychain_secret_store.h"
#include "core/secrets/secret_migration.h"
#include "test_helpers.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestSecretMigration : public QObject
{
    Q_OBJECT

private slots:
    void takeMovesOnlyIntoAPersistentStore_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<bool>("moved");
        QTest::newRow("working store") << "persistent" << true;
        QTest::newRow("memory only") << "memory" << false;
        QTest::newRow("system store without a secret service") << "system" << false;
    }
    void takeMovesOnlyIntoAPersistentStore()
    {
        QFETCH(QString, store);
        QFETCH(bool, moved);
        std::unique_ptr<SecretStore> secrets;
        if (store == "system")
            secrets = std::make_unique<KeychainSecretStore>(QStringLiteral("IPTV Viremo tests"), 5000);
        else
            secrets = std::make_unique<InMemorySecretStore>(store == "persistent");

        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.json");
        const QMap<QString, QString> legacy = {{PreferenceKeys::authToken, "tok-1"},
                                               {PreferenceKeys::authSavedAccounts, "[{\"token\":\"tok-2\"}]"},
                                               {PreferenceKeys::deviceKey, "device-key-3"}};
        {
            Preferences prefs(path);
            for (auto it = legacy.cbegin(); it != legacy.cend(); ++it)
                prefs.setString(it.key(), it.value());
            prefs.setString(PreferenceKeys::authUser, "{\"id\":1}");
        }

        LogCapture log;
        {
            Preferences prefs(path);
            for (auto it = legacy.cbegin(); it != legacy.cend(); ++it) {
                QCOMPARE(QCoro::waitFor(SecretMigration::take(*secrets, prefs, it.key())), std::optional<QString>(it.value()));
                QCOMPARE(prefs.contains(it.key()), !moved);
                QCOMPARE(log.contains(QStringLiteral("[Secrets] No system secret store: \"%1\" stays in the preferences file").arg(it.key())),
                         !moved);
                // Asked again (the next start), the secret is still there.
                QCOMPARE(QCoro::waitFor(SecretMigration::take(*secrets, prefs, it.key())), std::optional<QString>(it.value()));
            }
            QCOMPARE(secrets->persistent(), moved);
        }

        // What the next run finds in the file.
        const Preferences next(path);
        for (auto it = legacy.cbegin(); it != legacy.cend(); ++it)
            QCOMPARE(next.getString(it.key()), moved ? std::nullopt : std::optional<QString>(it.value()));
        QCOMPARE(next.getString(PreferenceKeys::authUser), std::optional<QString>("{\"id\":1}"));
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                                | QFileDevice::WriteOther;
        QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
    }

    // Erasing removes the secret from both places.
    void eraseRemovesEveryCopy()
    {
        QTemporaryDir dir;
        Preferences prefs(dir.filePath("preferences.json"));
        InMemorySecretStore secrets(false);
        prefs.setString(PreferenceKeys::authToken, "tok");
        secrets.setValue(PreferenceKeys::authToken, "tok");
        QCoro::waitFor(SecretMigration::erase(secrets, prefs, PreferenceKeys::authToken));
        QVERIFY(!prefs.contains(PreferenceKeys::authToken));
        QVERIFY(!secrets.value(PreferenceKeys::authToken));
    }
};

QTEST_GUILESS_MAIN(TestSecretMigration)
#include "tst_secret_migration.moc"
