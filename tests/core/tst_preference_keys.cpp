// The table of preference keys: each key once, defaults of the right type, and no key
// spelt out anywhere else in the app's sources.
#include "core/preference_keys.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

class TestPreferenceKeys : public QObject
{
    Q_OBJECT

private slots:
    void tableIsConsistent()
    {
        QSet<QString> names;
        for (const PreferenceKey &k : PreferenceKeys::all) {
            QVERIFY2(!names.contains(k.key()), k.name);
            names.insert(k.key());
            QVERIFY2(QRegularExpression("^[a-z_]+:?$").match(k.key()).hasMatch(), k.name);
            QCOMPARE(k.isPrefix, k.key().endsWith(':'));
            // What readers assume while the key is missing has the key's own type (or is worked out: null).
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + k.whenMissing + "]", &error);
            QVERIFY2(error.error == QJsonParseError::NoError, k.name);
            const QJsonValue value = doc.array().at(0);
            bool typed = false;
            switch (k.type) {
            case PreferenceType::String: typed = value.isString(); break;
            case PreferenceType::Int: typed = value.isDouble(); break;
            case PreferenceType::Bool: typed = value.isBool(); break;
            case PreferenceType::StringList: typed = value.isArray(); break;
            }
            QVERIFY2(typed || value.isNull(), k.name);
        }
    }

    // A key literal outside the table would let two spellings of one key drift apart.
    void noKeyLiteralOutsideTheTable()
    {
        // An unescaped quote opens a key: a log text that quotes one (\"key\") names it, it is no key.
        QStringList alternatives;
        for (const PreferenceKey &k : PreferenceKeys::all)
            alternatives << QRegularExpression::escape(k.key()) + (k.isPrefix ? QString() : QStringLiteral("\""));
        const QRegularExpression literal(QStringLiteral("(^|[^\\\\])\"(") + alternatives.join('|') + ')');
        QVERIFY(literal.isValid());
        QVERIFY(literal.match(QStringLiteral("k = QStringLiteral(\"iptv_lang\");")).hasMatch());
        QVERIFY(literal.match(QStringLiteral("QStringLiteral(\"iptv_vod_progress:\") + url")).hasMatch());
        QVERIFY(!literal.match(QStringLiteral("log(\"\\\"global_audio_muted\\\" is not a boolean\")")).hasMatch());
        QVERIFY(!literal.match(QStringLiteral("\"iptv_language\"")).hasMatch());

        QStringList offenders;
        QDirIterator it(QStringLiteral(VIREMO_SOURCE_DIR "/src"), {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (file.endsWith(QLatin1String("/core/preference_keys.h")))
                continue;
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            int lineNo = 0;
            for (QString line : QString::fromUtf8(f.readAll()).split('\n')) {
                ++lineNo;
                // Comments may name keys.
                const QString trimmed = line.trimmed();
                if (trimmed.startsWith(QLatin1String("//")) || trimmed.startsWith(QLatin1Char('*')))
                    continue;
                if (const int comment = line.indexOf(QLatin1String(" // ")); comment >= 0)
                    line.truncate(comment);
                if (const auto match = literal.match(line); match.hasMatch())
                    offenders << QStringLiteral("%1:%2: %3").arg(file, QString::number(lineNo), match.captured(2));
            }
        }
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join('\n')));
    }
};

QTEST_GUILESS_MAIN(TestPreferenceKeys)
#include "tst_preference_keys.moc"
