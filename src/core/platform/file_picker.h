#pragma once
// The picker for one file of a kind (video, audio, picture) or for a folder.
// C++ asks, the view answers: a request goes out as pickRequested; FilePickerHost (in the
// root view) shows the desktop's own chooser where one answers (usesDesktopDialog), else the
// app's own picker, and hands the picked URL back with answer(). Tests replace the view with
// a script. One picker is open at a time: a request made while one is open is answered as
// cancelled, so one press never stacks two dialogs.
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqml.h>
#include <functional>
#include <memory>

class QJSEngine;
class QQmlEngine;

class FilePicker : public QObject
{
    Q_OBJECT
    // Whether the open request goes to the desktop's own chooser (settled before pickRequested).
    Q_PROPERTY(bool usesDesktopDialog READ usesDesktopDialog NOTIFY usesDesktopDialogChanged)
public:
    enum Kind { Video, Audio, Image, Folder };
    Q_ENUM(Kind)

    // A local path, or nothing when the user cancelled, or an error.
    struct Answer
    {
        QString path;
        QString error;
        bool cancelled() const { return path.isEmpty() && error.isEmpty(); }
    };

    static FilePicker *instance();

    QFuture<Answer> pick(Kind kind);
    bool isOpen() const { return m_request >= 0; }
    bool usesDesktopDialog() const { return m_desktopDialog; }

    // The view's answer to request `request`: the picked file: URL (an empty one cancels).
    Q_INVOKABLE void answer(int request, const QUrl &picked);
    Q_INVOKABLE void cancel(int request) { answer(request, QUrl()); }
    // The same with a local path, as the app's own picker has it.
    Q_INVOKABLE void choosePath(int request, const QString &path) { answer(request, QUrl::fromLocalFile(path)); }
    Q_INVOKABLE void fail(int request, const QString &error);
    // The file extensions of a kind, lower case without the dot (the folder kind has none).
    static QStringList extensions(Kind kind);
    // The file dialog's filters for a kind (the folder kind has none).
    Q_INVOKABLE static QStringList nameFilters(FilePicker::Kind kind);
    // Where a dialog opens: the user's home folder.
    Q_INVOKABLE static QUrl startFolder();

    // Tests: called for each request in place of the view; it answers with answer() or fail().
    using Script = std::function<void(int request, Kind kind)>;
    void setScriptForTesting(Script script) { m_script = std::move(script); }

signals:
    void pickRequested(int request, FilePicker::Kind kind);
    void usesDesktopDialogChanged();

private:
    QCoro::Task<void> askView(int request, Kind kind);
    void finish(const Answer &answer);

    Script m_script;
    int m_request = -1;
    int m_nextRequest = 0;
    bool m_desktopDialog = false;
    std::unique_ptr<QPromise<Answer>> m_promise;
};

// QML reaches the one app-wide instance as the singleton FilePicker (module Viremo).
struct FilePickerQmlSingleton
{
    Q_GADGET
    QML_FOREIGN(FilePicker)
    QML_NAMED_ELEMENT(FilePicker)
    QML_SINGLETON
public:
    static FilePicker *create(QQmlEngine *, QJSEngine *);
};
