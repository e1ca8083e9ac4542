// cast-probe discover | session [--protocol chromecast|airplay] --host IP --port N --url URL --type hls|mp4|mkv|mpegTs [--title T] [--hold S]
#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

int runDiscoverProbe(const QStringList &args);
int runSessionProbe(const QStringList &args);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    if (command == QLatin1String("discover"))
        return runDiscoverProbe(args);
    if (command == QLatin1String("session"))
        return runSessionProbe(args);
    QTextStream(stderr) << "usage: cast-probe discover\n"
                           "       cast-probe session [--protocol chromecast|airplay] --host IP --port N --url URL --type hls|mp4|mkv|mpegTs"
                           " [--title TEXT] [--hold SECONDS]\n";
    return 2;
}
