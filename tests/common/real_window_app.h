#pragma once
// The built app in a real window, driven as a person would drive it: the `Runner` program runs
// under Xvfb with a window manager (openbox), every key goes to its window through xdotool, and
// the app's focus probe (VIREMO_FOCUS_PROBE) says which control holds focus, which page is on
// top, where a named item is and whether a text is on screen. Each test gets a clean user
// (its own HOME) with the preferences it asks for, and every outside service pointed at `base`.
#include "quick_test_helpers.h"
#include "test_helpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class RealWindowApp
{
public:
    ~RealWindowApp() { stop(); }

    QString home() const { return m_home.path(); }
    QString dataDir() const { return m_home.path() + "/.local/share/Viremo/IPTV Viremo"; }
    qint64 pid() const { return m_app.processId(); }
    bool running() const { return m_app.state() != QProcess::NotRunning; }

    // Writes the user's preferences before the app starts.
    bool writePreferences(const QJsonObject &prefs)
    {
        if (!QDir().mkpath(dataDir()))
            return false;
        QFile f(dataDir() + "/preferences.json");
        return f.open(QIODevice::WriteOnly) && f.write(QJsonDocument(prefs).toJson()) > 0;
    }

    // Starts the window manager and the app; true once the app's window is shown and active.
    // `extraEnv` adds or overrides variables of the app's environment.
    bool start(const QString &base, const QList<QPair<QString, QString>> &extraEnv = {})
    {
        if (!m_home.isValid())
            return false;
        m_wm.start(QStringLiteral("openbox"), {});
        if (!m_wm.waitForStarted(10000))
            return false;
        QTest::qWait(500);

        const QString data = m_home.path() + "/.local/share";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home.path());
        env.insert("XDG_DATA_HOME", data);
        env.insert("XDG_CONFIG_HOME", m_home.path() + "/.config");
        env.insert("XDG_CACHE_HOME", m_home.path() + "/.cache");
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("QT_QUICK_CONTROLS_STYLE");
        env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        env.insert("VIREMO_SECRET_STORE", "memory");
        env.insert("VIREMO_AUDIO_OUTPUT", "null");
        // No sound card here: ALSA's default device is a null sink, so the picture plays.
        const QString alsa = m_home.path() + "/asound.conf";
        QFile alsaConf(alsa);
        if (!alsaConf.open(QIODevice::WriteOnly))
            return false;
        alsaConf.write("pcm.!default { type null }\nctl.!default { type hw card 0 }\n");
        alsaConf.close();
        env.insert("ALSA_CONFIG_PATH", alsa);
        // Every outside service is the loopback server.
        for (const char *name : {"VIREMO_PORTAL_URL", "VIREMO_DTT_BASE_URL", "VIREMO_SPEEDTEST_URL", "VIREMO_LEGACY_LIST_HOST"})
            env.insert(name, base);
        env.insert("VIREMO_XMLTV_URL", base + "/guiatv.xml");
        env.insert("VIREMO_EXTRA_CHANNEL_URL", base + "/extra.m3u8");
        env.insert("VIREMO_EXTRA_CHANNEL_LOGO", base + "/extra.png");
        m_probeName = QStringLiteral("viremo-window-%1-%2").arg(QCoreApplication::applicationPid()).arg(quintptr(this));
        env.insert("VIREMO_FOCUS_PROBE", m_probeName);
        for (const auto &[key, value] : extraEnv)
            env.insert(key, value);
        m_app.setProcessEnvironment(env);
        m_app.setProcessChannelMode(QProcess::ForwardedChannels);
        m_app.start(QStringLiteral(VIREMO_RUNNER), {});
        if (!m_app.waitForStarted(10000))
            return false;

        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000 && !xdotool({"search", "--onlyvisible", "--name", "IPTV Viremo"}, &m_window))
            QTest::qWait(200);
        m_window = m_window.section('\n', 0, 0);
        return !m_window.isEmpty() && xdotool({"windowactivate", "--sync", m_window});
    }

    void stop()
    {
        m_probe.abort();
        if (m_app.state() != QProcess::NotRunning) {
            m_app.terminate();
            if (!m_app.waitForFinished(10000))
                m_app.kill();
        }
        if (m_wm.state() != QProcess::NotRunning) {
            m_wm.terminate();
            m_wm.waitForFinished(5000);
        }
    }

    // One command to the app's probe; its one-line answer.
    QString ask(const QString &command)
    {
        if (m_probe.state() != QLocalSocket::ConnectedState) {
            m_probe.connectToServer(m_probeName);
            if (!m_probe.waitForConnected(1000))
                return {};
        }
        m_probe.write(command.toUtf8() + '\n');
        m_probe.flush();
        QElapsedTimer t;
        t.start();
        while (!m_probe.canReadLine() && t.elapsed() < 5000)
            m_probe.waitForReadyRead(200);
        return QString::fromUtf8(m_probe.readLine()).trimmed();
    }
    // Waits until the probe's answer is `expected`; the last answer otherwise.
    QString waitFor(const QString &command, const QString &expected, int ms = 20000)
    {
        QElapsedTimer t;
        t.start();
        QString last;
        while (t.elapsed() < ms) {
            last = ask(command);
            if (last == expected)
                return last;
            QTest::qWait(100);
        }
        return last;
    }
    // Waits until `text` is on screen (true) or `ms` pass (false).
    bool waitShown(const QString &text, int ms = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (ask("shows " + text) != "none")
                return true;
            QTest::qWait(100);
        }
        return false;
    }
    // The scene rectangle of the item showing `text`; empty when none does.
    QRect shownRect(const QString &text) { return rectFrom(ask("shows " + text)); }
    QRect itemRect(const QString &name) { return rectFrom(ask("rect " + name)); }

    static bool xdotool(const QStringList &args, QString *out = nullptr)
    {
        QProcess p;
        p.start(QStringLiteral("xdotool"), args);
        if (!p.waitForFinished(15000) || p.exitCode() != 0)
            return false;
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        return true;
    }
    // A key pressed and released on the app's window (the window manager gave it focus).
    bool press(const char *keyName)
    {
        return xdotool({"windowactivate", "--sync", m_window}) && xdotool({"key", "--clearmodifiers", QString::fromLatin1(keyName)});
    }
    // Letters typed into the window.
    bool type(const QString &text)
    {
        return xdotool({"windowactivate", "--sync", m_window}) && xdotool({"type", "--delay", "40", text});
    }
    // A key, then a wait until focus has moved off the control it was on (keys reach the window
    // asynchronously: without the wait a second press can overshoot). The focus after it.
    QString pressAndSettle(const char *keyName, int ms = 5000)
    {
        const QString before = ask("focus");
        if (!press(keyName))
            return {};
        QElapsedTimer moved;
        moved.start();
        QString now;
        while ((now = ask("focus")) == before && moved.elapsed() < ms)
            QTest::qWait(50);
        return now;
    }

    // Presses `keyName` until focus is on `target` (at most `presses` times); the focus then.
    QString pressUntilFocus(const char *keyName, const QString &target, int presses = 16)
    {
        QString focus = ask("focus");
        for (int i = 0; i < presses && focus != target; ++i)
            focus = pressAndSettle(keyName);
        return focus;
    }

    // Presses the key until `target` holds focus (with `prefix`, a control whose name starts
    // with it), at most `steps` times, stopping where focus no longer moves; the focus then.
    QString walk(const char *keyName, const QString &target, int steps = 12, bool prefix = false)
    {
        QString now = ask("focus");
        QStringList path{now};
        const auto reached = [&] { return prefix ? now.startsWith(target) : now == target; };
        for (int i = 0; i < steps && !reached(); ++i) {
            const QString next = pressAndSettle(keyName, 3000);
            if (next == now)
                break;
            path << next;
            now = next;
        }
        if (!reached()) // where the keys went, for the failure's reader
            qInfo("%s towards %s: %s", keyName, qPrintable(target), qPrintable(path.join(" > ")));
        return now;
    }
    // From wherever focus is, left to the rail, then along it to the button.
    bool toRailButton(const QString &button)
    {
        if (!walk("Left", "rail_", 6, true).startsWith("rail_"))
            return false;
        return walk("Down", button) == button || walk("Up", button, 20) == button;
    }
    // A rail button pressed: its mode or tool.
    bool railAction(const QString &button) { return toRailButton(button) && press("Return"); }
    // Waits until focus is on a control whose name starts with `prefix`; the focus then.
    QString waitFocusStartingWith(const QString &prefix, int ms = 20000)
    {
        QElapsedTimer t;
        t.start();
        QString now;
        while (!(now = ask("focus")).startsWith(prefix) && t.elapsed() < ms)
            QTest::qWait(100);
        return now;
    }

    // From the start-mode screen, by keys: the card named `card` (cardIptv, cardLocal); true
    // once its screen ("IptvLobbyScreen", "IptvLocalMediaScreen") is on top.
    bool chooseStartCard(const QString &card, const QString &page)
    {
        if (waitFor("page", "IptvStartModeScreen", 30000) != "IptvStartModeScreen" || !waitFocusStartingWith("card").startsWith("card"))
            return false;
        if (walk("Down", card, 4) != card && walk("Up", card, 4) != card)
            return false;
        return press("Return") && waitFor("page", page) == page;
    }
    // From the start-mode screen to the player screen on the lobby's first private list.
    bool enterPlayerScreen()
    {
        return chooseStartCard("cardIptv", "IptvLobbyScreen") && waitFor("focus", "cardBody") == "cardBody" && press("Return")
               && waitFor("page", "IptvPlayerScreen", 30000) == "IptvPlayerScreen";
    }

    // Resizes the window's client area (the window manager may keep it within the screen).
    bool resize(int width, int height)
    {
        return xdotool({"windowsize", "--sync", m_window, QString::number(width), QString::number(height)});
    }

    // Whether the app has a library of this name mapped.
    bool hasLoaded(const QByteArray &library)
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(m_app.processId()));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
    }

    // A picture of the window as the app drew it; null when it could not be taken.
    QImage grab()
    {
        const QString file = m_home.path() + "/grab.png";
        if (ask("grab " + file) != "ok")
            return {};
        return QImage(file);
    }
    // The share of lit pixels inside the named item (-1 when it is not shown).
    double litShareOf(const QString &itemName)
    {
        const QRect r = itemRect(itemName);
        const QImage img = grab();
        const QRect area = r.intersected(img.rect());
        return area.isEmpty() ? -1 : litShare(img, area.adjusted(4, 4, -4, -4));
    }

private:
    static QRect rectFrom(const QString &answer)
    {
        const QStringList r = answer.split(' ');
        if (r.size() != 4)
            return {};
        return QRect(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt());
    }

    QTemporaryDir m_home;
    QProcess m_wm;
    QProcess m_app;
    QLocalSocket m_probe;
    QString m_probeName;
    QString m_window;
};
