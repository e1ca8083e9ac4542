#include "core/platform/file_picker.h"

#include <QDir>
#include <QJSEngine>
#include <QMetaMethod>

namespace {

QFuture<FilePicker::Answer> answered(const FilePicker::Answer &answer)
{
    QPromise<FilePicker::Answer> promise;
    promise.start();
    promise.addResult(answer);
    promise.finish();
    return promise.future();
}

// Both spellings: the non-native dialog matches name filters case-sensitively.
QString filter(const QString &label, const QStringList &extensions)
{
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
    const bool viewListens = isSignalConnected(QMetaMethod::fromSignal(&FilePicker::pickRequested));
    if (!m_script && !viewListens)
        return answered({QString(), QStringLiteral("no file picker is available")});
    m_request = m_nextRequest++;
    m_promise = std::make_unique<QPromise<Answer>>();
    m_promise->start();
    QFuture<Answer> future = m_promise->future();
    if (m_script)
        m_script(m_request, kind);
    else
        emit pickRequested(m_request, kind);
    return future;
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

QStringList FilePicker::nameFilters(FilePicker::Kind kind)
{
    const QString all = QStringLiteral("Todos los archivos (*)");
    switch (kind) {
    case Video:
        return {filter(QStringLiteral("Vídeos"), {QStringLiteral("mp4"), QStringLiteral("mkv"), QStringLiteral("avi"),
                                                  QStringLiteral("mov"), QStringLiteral("webm"), QStringLiteral("m4v"),
                                                  QStringLiteral("ts"), QStringLiteral("mpg"), QStringLiteral("mpeg"),
                                                  QStringLiteral("flv"), QStringLiteral("wmv"), QStringLiteral("3gp")}),
                all};
    case Audio:
        return {filter(QStringLiteral("Música"), {QStringLiteral("mp3"), QStringLiteral("flac"), QStringLiteral("wav"),
                                                  QStringLiteral("ogg"), QStringLiteral("oga"), QStringLiteral("opus"),
                                                  QStringLiteral("m4a"), QStringLiteral("aac"), QStringLiteral("wma")}),
                all};
    case Image:
        return {filter(QStringLiteral("Imágenes"), {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                                    QStringLiteral("webp"), QStringLiteral("gif"), QStringLiteral("bmp")}),
                all};
    case Folder:
        break;
    }
    return {};
}

QUrl FilePicker::startFolder() { return QUrl::fromLocalFile(QDir::homePath()); }

FilePicker *FilePickerQmlSingleton::create(QQmlEngine *, QJSEngine *)
{
    FilePicker *picker = FilePicker::instance();
    QJSEngine::setObjectOwnership(picker, QJSEngine::CppOwnership);
    return picker;
}
