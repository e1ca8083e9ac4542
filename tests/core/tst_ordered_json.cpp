/*
 * Checks the exact bytes of a JSON writer driven by chained calls. Members come out in the order
 * of the calls, where QJsonObject would sort them by key, and a whole double keeps its ".0" while
 * an integer has none. Containers are opened and closed by hand, so each begin call needs its
 * matching end.
 */
#include "core/json/ordered_json_writer.h"

#include <QJsonDocument>
#include <QtTest>

class TestOrderedJson : public QObject
{
    Q_OBJECT
private slots:
    void keepsOrderAndDecimals()
    {
        OrderedJsonWriter w;
        w.beginObject().key("type").value("LOAD").key("requestId").value(3).key("currentTime").value(0.0)
            .key("autoplay").value(true).key("media").beginObject().key("x").null().endObject()
            .key("list").beginArray().value(1.5).value("a\"b\n").endArray().endObject();
        QCOMPARE(w.toJson(), QByteArray("{\"type\":\"LOAD\",\"requestId\":3,\"currentTime\":0.0,\"autoplay\":true,\"media\":{\"x\":null},\"list\":[1.5,\"a\\\"b\\n\"]}"));
        // Qt's own parser must accept the text too, so the expected bytes above are known to be
        // valid JSON.
        QJsonParseError err{};
        QJsonDocument::fromJson(w.toJson(), &err);
        QCOMPARE(err.error, QJsonParseError::NoError);
    }
    void doublesKeepAFraction_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("zero") << 0.0 << QByteArray("0.0");
        QTest::newRow("whole") << 2.0 << QByteArray("2.0");
        QTest::newRow("negative whole") << -3.0 << QByteArray("-3.0");
        QTest::newRow("fraction") << 0.1 << QByteArray("0.1");
        QTest::newRow("whole with zeros") << 100.0 << QByteArray("100.0");
        QTest::newRow("seconds into a film") << 5400.0 << QByteArray("5400.0");
        // All 17 digits are needed: a shorter form would read back as 0.3, a different double.
        QTest::newRow("long fraction") << 0.30000000000000004 << QByteArray("0.30000000000000004");
        // The exponent already marks this as a floating-point number, so no ".0" is added. JSON
        // has no literal for the two values below, hence null.
        QTest::newRow("very large") << 1e21 << QByteArray("1e+21");
        QTest::newRow("not a number") << qQNaN() << QByteArray("null");
        QTest::newRow("infinity") << qInf() << QByteArray("null");
    }
    void doublesKeepAFraction()
    {
        QFETCH(double, value);
        QFETCH(QByteArray, text);
        QCOMPARE(OrderedJsonWriter().value(value).toJson(), text);
    }
    void nestedEmptyContainers()
    {
        OrderedJsonWriter w;
        // Commas belong between elements only: the empty object and array each follow one, yet
        // hold none inside.
        w.beginObject().key("o").beginObject().endObject().key("arr").beginArray().value(1).value("x")
            .beginObject().endObject().beginArray().endArray().endArray().endObject();
        QCOMPARE(w.toJson(), QByteArray("{\"o\":{},\"arr\":[1,\"x\",{},[]]}"));
    }
    void controlCharactersEscaped()
    {
        OrderedJsonWriter w;
        w.value(QString(QChar(1)) + "é\t");
        QCOMPARE(w.toJson(), QByteArray("\"\\u0001\xc3\xa9\\t\""));
    }
};

QTEST_GUILESS_MAIN(TestOrderedJson)
#include "tst_ordered_json.moc"
