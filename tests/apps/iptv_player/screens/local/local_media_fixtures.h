#pragma once
// Media files for the local viewers' tests, made by ffmpeg in a temporary folder:
// a 3 s h264/aac MP4, 30 s MP3 and FLAC, pictures in each format, and files that
// only look like media (a truncated JPG, a text file named ".mp4").
#include "player_test_support.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

struct LocalMediaFixtures
{
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.path() + "/" + name; }

    bool makeVideo(const QString &name = QStringLiteral("clip.mp4"))
    {
        return PlayerTest::makeClip(path(name), 3, QStringLiteral("320x240"));
    }
    bool makeAudio(const QString &name, double seconds = 30)
    {
        return PlayerTest::ffmpeg({"-f", "lavfi", "-i",
                                   QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds),
                                   path(name)});
    }
    bool makePicture(const QString &name, const QString &size = QStringLiteral("320x240"))
    {
        return PlayerTest::ffmpeg({"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=%1:duration=1").arg(size),
                                   "-frames:v", "1", "-update", "1", path(name)});
    }
    // The first half of a JPG.
    bool makeTruncatedJpg(const QString &name)
    {
        if (!makePicture(QStringLiteral("whole.jpg")))
            return false;
        QFile in(path(QStringLiteral("whole.jpg")));
        if (!in.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = in.readAll();
        return writeText(name, bytes.left(bytes.size() / 3));
    }
    bool writeText(const QString &name, const QByteArray &bytes = "this is not a media file\n")
    {
        QFile f(path(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
};
