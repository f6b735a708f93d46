#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include "autostart.h"

using pendra::shell::Autostart;

class AutostartTest : public QObject {
    Q_OBJECT
private slots:
    void enableAndDisable()
    {
        QTemporaryDir home;
        Autostart autostart(home.path() + "/config/autostart", "cz.pendra.desktop", "/opt/My Apps/pendra");
        QVERIFY(!autostart.isEnabled());
        QCOMPARE(autostart.disable(), QString());  // nothing to remove is fine
        QCOMPARE(autostart.enable(), QString());
        QVERIFY(autostart.isEnabled());
        QFile entry(autostart.entryPath());
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(entry.readAll());
        QVERIFY(text.startsWith("[Desktop Entry]\nType=Application\n"));
        QVERIFY(text.contains("\nExec=\"/opt/My Apps/pendra\"\n"));  // no arguments
        QCOMPARE(autostart.disable(), QString());
        QVERIFY(!autostart.isEnabled());
    }

    void failuresAreTexts()
    {
        QTemporaryDir home;
        QFile blocker(home.path() + "/autostart");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Autostart autostart(home.path() + "/autostart", "cz.pendra.desktop", "/usr/bin/pendra");
        QVERIFY(!autostart.enable().isEmpty());
        QVERIFY(!autostart.isEnabled());
    }

    void execQuoting()
    {
        QCOMPARE(pendra::shell::desktopExecQuoted("/a/b"), QString("\"/a/b\""));
        QCOMPARE(pendra::shell::desktopExecQuoted("/a/$x`y\"z\\%"), QString("\"/a/\\$x\\`y\\\"z\\\\%%\""));
    }
};

QTEST_GUILESS_MAIN(AutostartTest)
#include "tst_autostart.moc"
