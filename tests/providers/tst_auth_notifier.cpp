// The user session restore against a portal fake on loopback.
#include "core/log.h"
#include "core/preferences.h"
#include "core/secrets/in_memory_secret_store.h"
#include "loopback_http_server.h"
#include "models/user_model.h"
#include "providers/auth_notifier.h"
#include "test_helpers.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The name "ana" and the language "fr" differ from those in the validating answer, "ana-new" and
// "de". A test can thus tell whether the user came from the preferences or from the portal.
const QByteArray kUserJson = "{\"id\":7,\"username\":\"ana\",\"email\":\"ana@example.org\",\"isGuest\":false,\"avatarSeed\":\"s1\",\"emailVerified\":true,\"language\":\"fr\"}";
// The id is text here on purpose: it has to be read as the number 8.
const QByteArray kSavedAccounts = "[{\"token\":\"saved-token-1\",\"user\":{\"id\":\"8\",\"username\":\"bea\"}}]";
} // namespace

// A restore combines three sources: the token and the saved accounts from the secret store, the
// user from the preferences, and the portal's verdict on the token. Each test fills them, calls
// restore() and checks both the notifier's state and what was left in the stores. init() replaces
// all three before each test and each data row, so nothing carries over.
class TestAuthNotifier : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<LoopbackHttpServer> m_portal;
    // The notifier receives only a plain pointer to this object, so it has to be gone before the
    // object is replaced.
    std::unique_ptr<Preferences> m_prefs;
    // Shared with the notifier; the fixture keeps its own reference to see what the restore left
    // behind.
    std::shared_ptr<InMemorySecretStore> m_secrets;

    // Runs one start of the app: building the notifier begins the restore, and the function
    // returns once loading has ended, whatever the outcome. The default time-out of 4000 ms is far
    // below the 20 seconds of waiting.
    std::unique_ptr<AuthNotifier> restore(int timeoutMs = 4000)
    {
        AuthNotifier::Options o;
        o.secrets = m_secrets;
        o.preferences = m_prefs.get();
        o.validateTimeoutMs = timeoutMs;
        auto auth = std::make_unique<AuthNotifier>(o);
        // QVERIFY leaves its function with a plain return, which does not compile in one that
        // returns a value, hence the lambda. A failure marks the test as failed but leaves only
        // the lambda.
        [&] { QVERIFY(waitUntil([&] { return !auth->isLoading(); }, 20000)); }();
        return auth;
    }
    // Reads the bytes on disk rather than the values in memory, to see what really was written. A
    // file that cannot be opened gives an empty text.
    QByteArray prefsFileText() const
    {
        QFile f(m_prefs->filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void storeSession()
    {
        m_secrets->setValue("auth_token", "tok-123");
        m_prefs->setString("auth_user", QString::fromUtf8(kUserJson));
        m_secrets->setValue("auth_saved_accounts", QString::fromUtf8(kSavedAccounts));
    }

private slots:
    void init()
    {
        // Any address without a route answers 404, which counts as neither a validated user nor a
        // rejected token.
        m_portal = std::make_unique<LoopbackHttpServer>(
            [](const LoopbackRequest &) { return LoopbackResponse::json(404, "{}"); });
        // Can be set only now, because the address is known once the server listens.
        qputenv("VIREMO_PORTAL_URL", m_portal->baseUrl().toUtf8());
        m_prefs = std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("prefs-%1.json").arg(QTest::currentTestFunction())));
        // The file is named after the test function, and the rows of a data-driven test share that
        // name. Clearing removes what the previous row stored.
        m_prefs->clear();
        m_secrets = std::make_shared<InMemorySecretStore>();
    }

    void noStoredToken_signedOutWithoutRequest()
    {
        // A stored user without a token is not a session. There is nothing to validate, so no
        // request may go out either.
        m_prefs->setString("auth_user", QString::fromUtf8(kUserJson));
        auto auth = restore();
        QVERIFY(!auth->isSignedIn());
        QVERIFY(!auth->state().user);
        QVERIFY(m_portal->requests().isEmpty());
    }

    void validated_signsInAndStoresUser()
    {
        storeSession();
        // The id and emailVerified come as text and must still be read as 7 and true. The email
        // and the avatar seed are left out on purpose.
        m_portal->routePrefixJson("/api/auth/validate", 200,
                         "{\"success\":true,\"user\":{\"id\":\"7\",\"username\":\"ana-new\",\"emailVerified\":\"true\",\"language\":\"de\"}}");
        LogCapture log;
        auto auth = restore();
        QVERIFY(auth->isSignedIn());
        QCOMPARE(*auth->token(), QStringLiteral("tok-123"));
        QCOMPARE(auth->state().user->username, QStringLiteral("ana-new"));
        QCOMPARE(auth->state().user->id, 7);
        QVERIFY(auth->state().user->emailVerified);
        QCOMPARE(auth->userLanguage(), QStringLiteral("de"));
        QCOMPARE(auth->state().savedAccounts.size(), 1);
        QCOMPARE(auth->state().savedAccounts[0].user.id, 8);
        const auto requests = m_portal->requestsTo("/api/auth/validate");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, QByteArray("GET"));
        QCOMPARE(requests[0].headers.value("authorization"), QByteArray("Bearer tok-123"));
        QCOMPARE(requests[0].headers.value("content-type"), QByteArray("application/json"));
        // The user is stored back, keys in their order.
        const QString storedUser = QString::fromUtf8("{\"id\":7,\"username\":\"ana-new\",\"email\":null,\"isGuest\":false,\"avatarSeed\":\"default\",\"emailVerified\":true,\"language\":\"de\"}");
        // The answer replaces the stored user and is not merged with it: the email and the seed
        // "s1" stored before give way to null and "default", since the answer had neither.
        QCOMPARE(m_prefs->getString("auth_user").value(), storedUser);
        QVERIFY(log.contains("[Auth] Restored validated session: ana-new"));
    }

    void unauthorized_clearsSessionKeepsSavedAccounts()
    {
        storeSession();
        m_portal->routePrefixJson("/api/auth/validate", 401, "{\"success\":false}");
        LogCapture log;
        auto auth = restore();
        QVERIFY(!auth->isSignedIn());
        QVERIFY(!auth->state().user);
        QCOMPARE(auth->state().savedAccounts.size(), 1);
        // Both halves of the session must go. Without the token the next start sends no request,
        // and without the user no name is left behind.
        QVERIFY(!m_secrets->value("auth_token"));
        QVERIFY(!m_prefs->contains("auth_user"));
        QVERIFY(m_secrets->value("auth_saved_accounts")); // only the session itself goes
        QVERIFY(log.contains("[Auth] Invalid session cleared (401)."));
    }

    // Every answer that is neither a validated user nor 401 signs in with the stored user.
    void offlineFallback_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("stall");
        QTest::addColumn<bool>("failureLogged");
        // The last column tells two cases apart: an answer that was read but grants nothing falls
        // back silently, while one that cannot be read, or never comes, is also logged as a
        // failure.
        QTest::newRow("500") << 500 << QByteArray("{}") << false << false;
        QTest::newRow("200 without success") << 200 << QByteArray("{\"success\":false}") << false << false;
        QTest::newRow("200 not JSON") << 200 << QByteArray("<html>") << false << true;
        QTest::newRow("200 unreadable user") << 200 << QByteArray("{\"success\":true,\"user\":{\"id\":\"x\"}}") << false << true;
        QTest::newRow("stalled") << 200 << QByteArray() << true << true;
    }
    void offlineFallback()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, stall);
        QFETCH(bool, failureLogged);
        storeSession();
        // The handler stays with the portal after this function has returned, so it holds copies
        // of the row's values, not references.
        m_portal->routePrefix("/api/auth/validate", [=](const LoopbackRequest &) {
            auto r = LoopbackResponse::json(status, body);
            r.stall = stall;
            return r;
        });
        LogCapture log;
        // A short time-out keeps the stalled row quick; the real one has its own test below.
        auto auth = restore(300);
        QVERIFY(auth->isSignedIn());
        QCOMPARE(auth->state().user->username, QStringLiteral("ana"));
        QCOMPARE(auth->state().user->language, QStringLiteral("fr"));
        QVERIFY(m_secrets->value("auth_token"));
        QVERIFY(log.contains("[Auth] Restored local session (offline fallback): ana"));
        QCOMPARE(log.contains("[Auth] Server validation failed or offline: "), failureLogged);
    }

    // The real validation time-out: a portal that never answers signs in offline after 4 s.
    void stalledPortal_signsInOfflineAtFourSeconds()
    {
        storeSession();
        m_portal->routePrefix("/api/auth/validate", [](const LoopbackRequest &) { LoopbackResponse r; r.stall = true; return r; });
        QElapsedTimer clock;
        clock.start();
        // Uses the default of 4000 ms. Firing 5% early would mean 3800 ms, so the limit of 3500 ms
        // leaves some room and still rules out an early fallback.
        auto auth = restore();
        QVERIFY(clock.elapsed() >= 3500); // the deadline timer is coarse: it may fire up to 5% early
        QVERIFY(auth->isSignedIn());
    }

    void unreadableStoredUserOffline_signsOutWithoutAccounts()
    {
        storeSession();
        // The 503 leads to the offline fallback, which needs the stored user. As that text cannot
        // be parsed, the whole load fails, and the saved accounts are dropped from the state
        // although their own text is valid.
        m_prefs->setString("auth_user", "{not json");
        m_portal->routePrefixJson("/api/auth/validate", 503, "{}");
        LogCapture log;
        auto auth = restore();
        QVERIFY(!auth->isSignedIn());
        QVERIFY(auth->state().savedAccounts.isEmpty());
        QVERIFY(log.contains("[Auth] Error loading session: "));
    }

    void malformedSavedAccounts_loggedAndEmpty()
    {
        // The token is a number instead of text, which makes the whole list unreadable. No session
        // is stored here, so the list must be read on a signed-out start too.
        m_secrets->setValue("auth_saved_accounts", "[{\"token\":5}]");
        LogCapture log;
        auto auth = restore();
        QVERIFY(auth->state().savedAccounts.isEmpty());
        QVERIFY(log.contains("[Auth] Error parsing saved accounts: "));
    }

    // Credentials an older version left in the preferences file move to the secret store once.
    void legacyTokensMoveOutOfPreferences()
    {
        m_prefs->setString("auth_token", "legacy-token-xyz");
        m_prefs->setString("auth_saved_accounts", "[{\"token\":\"legacy-saved-abc\",\"user\":{\"id\":1}}]");
        m_prefs->setString("auth_user", QString::fromUtf8(kUserJson));
        m_portal->routePrefixJson("/api/auth/validate", 200, "{\"success\":true,\"user\":{\"id\":7,\"username\":\"ana\"}}");
        auto auth = restore();
        QVERIFY(auth->isSignedIn());
        QCOMPARE(m_secrets->value("auth_token").value(), QStringLiteral("legacy-token-xyz"));
        QVERIFY(m_secrets->value("auth_saved_accounts").value().contains("legacy-saved-abc"));
        QVERIFY(!m_prefs->contains("auth_token"));
        QVERIFY(!m_prefs->contains("auth_saved_accounts"));
        // There is no flush before this read, so the tokens must already be gone from the disk
        // when loading ends.
        const QByteArray file = prefsFileText();
        QVERIFY(!file.contains("legacy-token-xyz"));
        QVERIFY(!file.contains("legacy-saved-abc"));
        // Also shows that the file could be read: an empty text would pass the two checks above
        // without proving anything.
        QVERIFY(file.contains("auth_user"));
    }

    // Without a system secret store the token stays in the preferences file (readable by its
    // owner only), so the session survives the next start.
    void noSystemStore_sessionStaysInPreferences()
    {
        // The argument makes the store report that it is not available, so the move that the
        // previous test expects must not happen.
        m_secrets = std::make_shared<InMemorySecretStore>(false);
        m_prefs->setString("auth_token", "legacy-token-xyz");
        m_prefs->setString("auth_user", QString::fromUtf8(kUserJson));
        m_portal->routePrefixJson("/api/auth/validate", 500, "{}");
        LogCapture log;
        auto auth = restore();
        QVERIFY(auth->isSignedIn());
        QVERIFY(log.contains("[Secrets] No system secret store: \"auth_token\" stays in the preferences file"));
        // Brings pending changes to the disk, so that the check below and the second start see the
        // file as it would be left.
        QVERIFY(m_prefs->flush());
        QVERIFY(prefsFileText().contains("legacy-token-xyz"));
        QVERIFY(!m_secrets->value("auth_token"));
        // The notifier still points to the Preferences object that the next line replaces, so it
        // has to go first.
        auth.reset();
        m_prefs = std::make_unique<Preferences>(m_prefs->filePath());
        // The portal still answers 500, so this second start signs in from the file alone.
        QVERIFY(restore()->isSignedIn());
    }

    void userModelReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("verified");
        QTest::newRow("id text") << QByteArray("{\"id\":\"42\"}") << true << qint64(42) << false;
        QTest::newRow("verified text") << QByteArray("{\"id\":1,\"emailVerified\":\"true\"}") << true << qint64(1) << true;
        // Of the texts only "true" counts as true. Others are read as false and do not reject the
        // user.
        QTest::newRow("verified other text") << QByteArray("{\"id\":1,\"emailVerified\":\"yes\"}") << true << qint64(1) << false;
        QTest::newRow("id not a number") << QByteArray("{\"id\":\"abc\"}") << false << qint64(0) << false;
        QTest::newRow("id missing") << QByteArray("{\"username\":\"a\"}") << false << qint64(0) << false;
        // A field of the wrong type rejects the whole user, while a missing name is accepted and
        // left empty, as the rows with only an id show.
        QTest::newRow("username a number") << QByteArray("{\"id\":1,\"username\":5}") << false << qint64(0) << false;
    }
    void userModelReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(qint64, id);
        QFETCH(bool, verified);
        const auto user = UserModel::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(bool(user), ok);
        // There is no user to look into when reading failed, so the comparisons below must be
        // skipped.
        if (!ok)
            return;
        QCOMPARE(user->id, id);
        QCOMPARE(user->emailVerified, verified);
        // None of the accepted rows has a seed, a language or a name, so these are the defaults
        // for missing fields.
        QCOMPARE(user->avatarSeed, QStringLiteral("default"));
        QCOMPARE(user->language, QStringLiteral("es"));
        QCOMPARE(user->username, QString());
    }

    // The portal's texts are cut where they are read.
    void userModelTextsAreCut()
    {
        // Far above the limit: each of the four texts is cut from 100000 to 4096 characters, and
        // the user is still accepted.
        const QByteArray huge(100000, 'u');
        const auto user = UserModel::fromJson(QJsonDocument::fromJson(
            "{\"id\":1,\"username\":\"" + huge + "\",\"email\":\"" + huge + "\",\"avatarSeed\":\"" + huge
            + "\",\"language\":\"" + huge + "\"}").object());
        QVERIFY(user);
        const QString kept(4096, QLatin1Char('u'));
        QCOMPARE(user->username, kept);
        QCOMPARE(user->email, std::optional<QString>(kept));
        QCOMPARE(user->avatarSeed, kept);
        QCOMPARE(user->language, kept);
    }
};

int main(int argc, char **argv)
{
    // Comes before the application object, so that no path is worked out from the real user
    // directories.
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TestAuthNotifier t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_auth_notifier.moc"
