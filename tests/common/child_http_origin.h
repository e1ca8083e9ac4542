#pragma once
// An HTTP origin in a process of its own (tests/peers/http_origin.py) on 127.0.0.1: the files of
// a folder, and endless bodies under /endless/. Its bytes reach the app through the kernel at
// their own pace, as a real server's do; a server in the test's own thread only writes when the
// test's event loop lets it, which hides what a real peer's timing shows.
#include <QProcess>
#include <QString>
#include <QUrl>

#include "test_helpers.h"

class ChildHttpOrigin
{
public:
    ~ChildHttpOrigin()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Empty on success, else what went wrong (the test then fails with it).
    QString start(const QString &folder)
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral("python3"),
                        {QStringLiteral(VIREMO_TESTS_DIR "/peers/http_origin.py"), QStringLiteral("--dir"), folder});
        if (!m_process.waitForStarted(20000))
            return QStringLiteral("python3 did not start: ") + m_process.errorString();
        QByteArray line;
        if (!waitUntil([&] {
                m_process.waitForReadyRead(50);
                if (m_process.canReadLine())
                    line = m_process.readLine().trimmed();
                return !line.isEmpty() || m_process.state() == QProcess::NotRunning;
            }, 20000)
            || !line.startsWith("port "))
            return QStringLiteral("origin did not listen: ") + QString::fromUtf8(line + m_process.readAllStandardError());
        m_port = quint16(line.mid(5).toUInt());
        return QString();
    }

    QUrl url(const QString &path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)); }

private:
    QProcess m_process;
    quint16 m_port = 0;
};
