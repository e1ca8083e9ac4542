// Steps the slideshow through every picture of a folder (the page view's own animation,
// shortened) and prints the resident memory before and after: only the shown page and
// its neighbours may hold a decoded picture. Fails when a step never settled.
#include "app_main.h"
#include "bench_checks.h"
#include "apps/iptv_player/screens/local/iptv_local_slideshow_screen_state.h"
#include "core/navigation/navigator.h"
#include "core/qml_modules.h"
#include "test_helpers.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <cstdio>

namespace {
// Depth-first walk over the visual children; the first match wins, and root itself can be that
// match. A null root comes back as null, so the result of a failed lookup can be passed straight
// in.
QQuickItem *findItemByName(QQuickItem *root, const QString &name)
{
    if (!root || root->objectName() == name)
        return root;
    for (QQuickItem *c : root->childItems())
        if (QQuickItem *f = findItemByName(c, name))
            return f;
    return nullptr;
}

// Takes the VmRSS line of the Linux process status, which is in kB: "VmRSS: 204800 kB" gives
// 204800 / 1024 = 200.0. An unreadable file or a missing line gives 0, which main reports as a
// failed check at the end.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Every page that holds a picture has finished decoding it.
bool picturesSettled(QQuickItem *root)
{
    bool settled = true;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *i) {
        // In a QML Image status 2 is Loading, so a picture that ended in an error counts as
        // settled too, and so does a tree without any such item.
        if (i->objectName() == QLatin1String("slidePicture") && i->property("status").toInt() == 2)
            settled = false;
        for (QQuickItem *c : i->childItems())
            walk(c);
    };
    walk(root);
    return settled;
}
} // namespace

int main(int argc, char **argv)
{
    isolateUserDirs();
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_slideshow <folder of pictures>\n");
        return 2;
    }
    QStringList paths;
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // Sorted by name, so the index used in the steps below is the position in this sorted list.
    // Files with another extension are left out.
    for (const QString &name : dir.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        paths << dir.filePath(name);

    QQuickView view;
    view.resize(1920, 1080);
    AppMain::runRootView(&view);
    view.show();
    Navigator::navigatorKey()->push(QmlModules::localSlideshowScreen(),
                                    {{QStringLiteral("imagePaths"), paths}, {QStringLiteral("folderName"), dir.dirName()}});
    QQuickItem *page = nullptr;
    IptvLocalSlideshowScreenState *state = nullptr;
    // Each poll looks everything up again from the root, because the pushed page may not be there
    // yet. A missing link in the chain leaves state null, which is what the check after the wait
    // relies on.
    waitUntil([&] {
        auto *stack = findItemByName(view.contentItem(), QStringLiteral("navigatorStack"));
        page = stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
        state = page ? page->property("screenState").value<IptvLocalSlideshowScreenState *>() : nullptr;
        return state != nullptr;
    }, 20000);
    if (!state) {
        std::fprintf(stderr, "the slideshow did not open\n");
        return 1;
    }
    state->_togglePlay(); // the steps below are the only movement
    QQuickItem *pages = findItemByName(page, QStringLiteral("slideshowPages"));
    if (!BenchChecks::expect(pages && paths.size() > 1, "a slideshow of several pictures opened")
        || !BenchChecks::expect(waitUntil([&] { return picturesSettled(page); }, 30000), "the first pictures were decoded"))
        return BenchChecks::exitCode();
    // Read only once the first pictures are decoded, so the growth reported below leaves out the
    // cost of opening the slideshow.
    const double before = residentMb();
    double peak = before;
    for (int i = 1; i < paths.size(); ++i) {
        // Called by name with QVariant arguments, as the untyped parameters of a QML function
        // need. The call's own result is not looked at: a step that did not move shows up as a
        // failed wait below.
        QMetaObject::invokeMethod(pages, "animateTo", Q_ARG(QVariant, i), Q_ARG(QVariant, 1), Q_ARG(QVariant, 0));
        if (!BenchChecks::expect(waitUntil([&] { return state->currentIndex() == i && picturesSettled(page); }, 30000),
                                 "each step showed its picture, decoded"))
            return BenchChecks::exitCode();
        // Sampled after the step has settled, so this is the highest resting level and not a spike
        // during the animation. With 210 before and 240, then 225 after the steps, the peak is 240
        // and the growth 30.
        peak = qMax(peak, residentMb());
    }
    const double after = residentMb();
    std::printf("pictures=%lld size=4000x3000\n", static_cast<long long>(paths.size()));
    std::printf("rss_before_mb=%.1f rss_after_mb=%.1f rss_peak_mb=%.1f\n", BenchChecks::figure("rss_before_mb", before),
                BenchChecks::figure("rss_after_mb", after), peak);
    BenchChecks::expect(before > 0, "the resident memory was read");
    // The target is only printed; growth above it does not change the exit code.
    std::printf("rss_added_mb=%.1f target<=150\n", peak - before);
    return BenchChecks::exitCode();
}
