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
        QJsonParseError err{};
        QJsonDocument::fromJson(w.toJson(), &err);
        QCOMPARE(err.error, QJsonParseError::NoError);
    }
    void controlCharactersEscaped()
    {
        OrderedJsonWriter w;
        w.value(QString(QChar(1)) + "é");
        QCOMPARE(w.toJson(), QByteArray("\"\\u0001\xc3\xa9\""));
    }
};

QTEST_GUILESS_MAIN(TestOrderedJson)
#include "tst_ordered_json.moc"
