/*
 * Keeps at most one request pending and settles its future from whichever side replies. pick()
 * stores a promise under a fresh number, then calls the test script or starts askView(), which
 * settles the kind of dialog and emits pickRequested. The reply comes back through answer() or
 * fail(), and a matching one ends in finish(). The number ties these steps together: m_request is
 * -1 while nothing is pending, and a reply that carries another number is dropped.
 */
#include "core/platform/file_picker.h"

#include "core/platform/desktop_picker_probe.h"
#include "core/utils/detached_task.h"

#include <QDir>
#include <QJSEngine>
#include <QMetaMethod>

namespace {

// A future that is already finished, for the cases where pick() opens nothing. The result lives in
// the state shared with the future, so the local promise may go.
QFuture<FilePicker::Answer> answered(const FilePicker::Answer &answer)
{
    QPromise<FilePicker::Answer> promise;
    promise.start();
    promise.addResult(answer);
    promise.finish();
    return promise.future();
}

// Both spellings: some choosers match name filters case-sensitively.
QString filter(const QString &label, const QStringList &extensions)
{
    // "mp4" and "mkv" under "Vídeos" give "Vídeos (*.mp4 *.MP4 *.mkv *.MKV)".
    QStringList patterns;
    for (const QString &ext : extensions)
        patterns << QStringLiteral("*.") + ext << QStringLiteral("*.") + ext.toUpper();
    return label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

} // namespace

FilePicker *FilePicker::instance()
{
    static FilePicker *picker = new FilePicker();
    return picker;
}

QFuture<FilePicker::Answer> FilePicker::pick(Kind kind)
{
    if (isOpen())
        return answered({});
    // With neither script nor listener no reply could come: the future would stay pending and
    // isOpen() would turn away later requests.
    const bool viewListens = isSignalConnected(QMetaMethod::fromSignal(&FilePicker::pickRequested));
    if (!m_script && !viewListens)
        return answered({QString(), QStringLiteral("no file picker is available")});
    m_request = m_nextRequest++;
    m_promise = std::make_unique<QPromise<Answer>>();
    m_promise->start();
    // Taken before the script runs: a script may answer inside the call, and finish() then leaves
    // m_promise null.
    QFuture<Answer> future = m_promise->future();
    if (m_script)
        m_script(m_request, kind);
    else
        runDetached(askView(m_request, kind));
    return future;
}

QCoro::Task<void> FilePicker::askView(int request, Kind kind)
{
    // Settled at once unless the portal must be asked (the first time only).
    const bool desktop = co_await DesktopPickerProbe::desktopChooserAnswers();
    // The request may have been settled during the wait. If request 0 was cancelled and 1 opened,
    // m_request is 1 and this call for 0 stops here.
    if (request != m_request || !isOpen())
        co_return;
    if (desktop != m_desktopDialog) {
        m_desktopDialog = desktop;
        emit usesDesktopDialogChanged();
    }
    emit pickRequested(request, kind);
}

void FilePicker::answer(int request, const QUrl &picked)
{
    if (request != m_request || !isOpen())
        return;
    if (picked.isEmpty())
        finish({});
    else if (!picked.isLocalFile())
        finish({QString(), QStringLiteral("not a local file: ") + picked.toDisplayString()});
    else
        finish({picked.toLocalFile(), QString()});
}

void FilePicker::fail(int request, const QString &error)
{
    if (request == m_request && isOpen())
        finish({QString(), error.isEmpty() ? QStringLiteral("the picker failed") : error});
}

void FilePicker::finish(const Answer &answer)
{
    // The promise leaves first: whoever awaits the answer may ask for the next picker at once.
    std::unique_ptr<QPromise<Answer>> promise = std::move(m_promise);
    m_request = -1;
    promise->addResult(answer);
    promise->finish();
}

// Entries must stay lower case: FolderEntriesModel looks up a lowered suffix in this list, and
// filter() derives the upper-case spelling from it.
QStringList FilePicker::extensions(Kind kind)
{
    switch (kind) {
    case Video:
        return {QStringLiteral("mp4"), QStringLiteral("mkv"), QStringLiteral("avi"), QStringLiteral("mov"),
                QStringLiteral("webm"), QStringLiteral("m4v"), QStringLiteral("ts"), QStringLiteral("mpg"),
                QStringLiteral("mpeg"), QStringLiteral("flv"), QStringLiteral("wmv"), QStringLiteral("3gp")};
    case Audio:
        return {QStringLiteral("mp3"), QStringLiteral("flac"), QStringLiteral("wav"), QStringLiteral("ogg"),
                QStringLiteral("oga"), QStringLiteral("opus"), QStringLiteral("m4a"), QStringLiteral("aac"),
                QStringLiteral("wma")};
    case Image:
        return {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp"),
                QStringLiteral("gif"), QStringLiteral("bmp")};
    case Folder:
        break;
    }
    return {};
}

QStringList FilePicker::nameFilters(FilePicker::Kind kind)
{
    const QString all = QStringLiteral("Todos los archivos (*)");
    switch (kind) {
    case Video: return {filter(QStringLiteral("Vídeos"), extensions(kind)), all};
    case Audio: return {filter(QStringLiteral("Música"), extensions(kind)), all};
    case Image: return {filter(QStringLiteral("Imágenes"), extensions(kind)), all};
    case Folder: break;
    }
    return {};
}

QUrl FilePicker::startFolder() { return QUrl::fromLocalFile(QDir::homePath()); }

FilePicker *FilePickerQmlSingleton::create(QQmlEngine *, QJSEngine *)
{
    FilePicker *picker = FilePicker::instance();
    // Without this the QML engine would own the singleton and delete it, while instance() keeps
    // returning the same pointer.
    QJSEngine::setObjectOwnership(picker, QJSEngine::CppOwnership);
    return picker;
}
