#pragma once
// What the local media browser's tests share: a temporary folder to lay files in, the
// preferences in a file of their own, and the picker answered by a script.
#include "core/platform/file_picker.h"
#include "core/preferences.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>

struct LocalMediaFixture
{
    QTemporaryDir dir;
    QList<FilePicker::Kind> pickerRequests;
    // What the scripted picker answers; an empty URL cancels.
    std::function<void(int request, FilePicker::Kind)> answer = [](int request, FilePicker::Kind) {
        FilePicker::instance()->answer(request, QUrl());
    };

    LocalMediaFixture()
    {
        Preferences::resetInstance(dir.filePath(QStringLiteral("preferences.json")));
        FilePicker::instance()->setScriptForTesting([this](int request, FilePicker::Kind kind) {
            pickerRequests << kind;
            answer(request, kind);
        });
    }
    ~LocalMediaFixture() { FilePicker::instance()->setScriptForTesting({}); }

    QString path(const QString &relative) const { return dir.filePath(relative); }
    QString makeFolder(const QString &relative) const
    {
        QDir().mkpath(path(relative));
        return path(relative);
    }
    QString makeFile(const QString &relative, const QByteArray &bytes = QByteArrayLiteral("x")) const
    {
        QFile f(path(relative));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }
    // The picker answers every request with this local path.
    void pickerGives(const QString &localPath)
    {
        answer = [localPath](int request, FilePicker::Kind) { FilePicker::instance()->answer(request, QUrl::fromLocalFile(localPath)); };
    }
};
