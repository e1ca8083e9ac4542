#include "core/tv_scaling.h"
#include "test_helpers.h"

#include <QtTest>

class TestTvScaling : public QObject
{
    Q_OBJECT
private slots:
    void uhdLandscapeIsScaledToVirtual1920()
    {
        LogCapture log;
        TvScaling::MediaSettings in{QSizeF(3840, 2160), 1.0, QMarginsF(8, 8, 8, 8), QMarginsF(0, 0, 0, 40), QMarginsF(2, 2, 2, 2)};
        const auto r = TvScaling::apply(in, true);
        QVERIFY(r.active);
        QCOMPARE(r.scale, 2.0);
        QCOMPARE(r.settings.size, QSizeF(1920, 1080));
        QCOMPARE(r.settings.devicePixelRatio, 2.0);
        QCOMPARE(r.settings.padding, QMarginsF(4, 4, 4, 4));
        QCOMPARE(r.settings.viewInsets, QMarginsF(0, 0, 0, 20));
        QCOMPARE(log.lines(), QStringList{"[TV Scaling] Scaling active. Real width: 3840.0, Target virtual width: 1920.0, ScaleFactor: 2.0"});
    }
    void portraitOrFlagOffIsUntouchedAndSilent()
    {
        LogCapture log;
        TvScaling::MediaSettings portrait{QSizeF(1080, 1920), 1.5};
        auto r = TvScaling::apply(portrait, true);
        QVERIFY(!r.active);
        QCOMPARE(r.settings.size, portrait.size);
        r = TvScaling::apply(TvScaling::MediaSettings{QSizeF(3840, 2160)}); // the app's own flag: off
        QVERIFY(!r.active);
        QVERIFY(!TvScaling::tvScalingEnabled);
        QVERIFY(log.lines().isEmpty());
    }
    void numberText()
    {
        QCOMPARE(TvScaling::numberText(1366), QString("1366.0"));
        QCOMPARE(TvScaling::numberText(1366.0 / 1920.0), QString("0.7114583333333333"));
    }
};

QTEST_GUILESS_MAIN(TestTvScaling)
#include "tst_tv_scaling.moc"
