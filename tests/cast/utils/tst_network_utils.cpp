// Choice of this machine's address and the private-range and subnet helpers.
#include "cast/utils/network_utils.h"
#include "test_helpers.h"

#include <QtTest>

class TestNetworkUtils : public QObject
{
    Q_OBJECT
private slots:
    void choose_data();
    void choose();
    void isPrivate_data();
    void isPrivate();
    void subnetPrefix();
    void localAddressesHaveNoLoopback();
};

void TestNetworkUtils::choose_data()
{
    // An empty target stands for no target, and an empty expected value for no address found.
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expected");
    // The target shares the prefix 192.168.1 with the second address, which therefore beats the
    // private address listed before it.
    QTest::newRow("target subnet wins") << QStringList{"10.0.0.5", "192.168.1.7"} << "192.168.1.20" << "192.168.1.7";
    QTest::newRow("first private") << QStringList{"10.0.0.5", "192.168.1.7"} << "" << "10.0.0.5";
    QTest::newRow("public only") << QStringList{"8.8.4.4"} << "" << "8.8.4.4";
    QTest::newRow("private after public") << QStringList{"8.8.4.4", "172.16.5.5"} << "" << "172.16.5.5";
    // With no address in the target's subnet, the choice falls back to the first private one, as
    // if no target were given.
    QTest::newRow("no subnet match") << QStringList{"8.8.4.4", "192.168.2.3"} << "192.168.1.20" << "192.168.2.3";
    QTest::newRow("target not dotted") << QStringList{"8.8.4.4", "10.1.1.1"} << "fe80::1" << "10.1.1.1";
    QTest::newRow("none") << QStringList{} << "192.168.1.20" << "";
}

void TestNetworkUtils::choose()
{
    QFETCH(QStringList, addresses);
    QFETCH(QString, target);
    QFETCH(QString, expected);
    const auto chosen = NetworkUtils::chooseLocalIpAddress(
        addresses, target.isEmpty() ? std::nullopt : std::optional<QString>(target));
    QCOMPARE(chosen.value_or(QString()), expected);
    // value_or makes no result and an empty string look the same; this line tells them apart.
    QCOMPARE(chosen.has_value(), !expected.isEmpty());
}

void TestNetworkUtils::isPrivate_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("expected");
    QTest::newRow("10/8") << "10.1.2.3" << true;
    QTest::newRow("172.16") << "172.16.5.5" << true;
    // The private block 172.16/12 covers second parts 16 to 31, so 32 and 15 in the next rows are
    // the nearest values outside.
    QTest::newRow("172.31") << "172.31.0.1" << true;
    QTest::newRow("172.32") << "172.32.0.1" << false;
    QTest::newRow("172.15") << "172.15.0.1" << false;
    QTest::newRow("192.168") << "192.168.0.1" << true;
    QTest::newRow("192.169") << "192.169.0.1" << false;
    // This row and the next start like private addresses but aren't four numbers, so the first
    // part alone must not decide.
    QTest::newRow("10.x") << "10.x.0.1" << false;
    QTest::newRow("three parts") << "10.0.1" << false;
    QTest::newRow("public") << "8.8.8.8" << false;
}

void TestNetworkUtils::isPrivate()
{
    QFETCH(QString, address);
    QFETCH(bool, expected);
    QCOMPARE(NetworkUtils::isPrivateAddress(address), expected);
}

void TestNetworkUtils::subnetPrefix()
{
    QCOMPARE(NetworkUtils::subnetPrefix("192.168.1.20"), std::optional<QString>("192.168.1"));
    QCOMPARE(NetworkUtils::subnetPrefix("192.168.1"), std::nullopt);
    // Four parts are enough here even when they aren't numbers, unlike in isPrivateAddress.
    QCOMPARE(NetworkUtils::subnetPrefix("a.b.c.d"), std::optional<QString>("a.b.c"));
}

void TestNetworkUtils::localAddressesHaveNoLoopback()
{
    // The list depends on the machine, and an empty one passes because the loop has nothing to
    // check. 169.254 addresses are link-local, which a host can assign to itself.
    for (const QString &address : NetworkUtils::localIpv4Addresses()) {
        QVERIFY(!address.startsWith("127."));
        QVERIFY(!address.startsWith("169.254."));
    }
}

int main(int argc, char **argv)
{
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TestNetworkUtils test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_network_utils.moc"
