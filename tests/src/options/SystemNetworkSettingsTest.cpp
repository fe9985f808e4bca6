#include "options/SystemNetworkSettings.h"

#include <QtTest>

using thisapp::SSystemCommand;

class SystemNetworkSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void picksTheFirstInstalledProgram_data();
    void picksTheFirstInstalledProgram();
};

void SystemNetworkSettingsTest::picksTheFirstInstalledProgram_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("nothing installed") << QStringList{} << false << QString() << QStringList{};
    QTest::newRow("GNOME") << QStringList{"gnome-control-center"} << true << "/usr/bin/gnome-control-center"
                           << QStringList{"network"};
    QTest::newRow("GNOME before the editor") << QStringList{"nm-connection-editor", "gnome-control-center"} << true
                                             << "/usr/bin/gnome-control-center" << QStringList{"network"};
    QTest::newRow("Plasma") << QStringList{"systemsettings"} << true << "/usr/bin/systemsettings"
                            << QStringList{"kcm_networkmanagement"};
    QTest::newRow("editor without arguments")
        << QStringList{"nm-connection-editor"} << true << "/usr/bin/nm-connection-editor" << QStringList{};
    QTest::newRow("unknown programs are not used") << QStringList{"sh", "xterm"} << false << QString() << QStringList{};
}

void SystemNetworkSettingsTest::picksTheFirstInstalledProgram()
{
    QFETCH(QStringList, installed);
    QFETCH(bool, found);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);

    SSystemCommand command;
    bool const result = thisapp::findSystemNetworkSettingsCommand(command, [&installed](QString const& name) {
        return installed.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
    });
    QCOMPARE(result, found);
    QCOMPARE(command.program, program);
    QCOMPARE(command.arguments, arguments);
}

int runSystemNetworkSettingsTests(int argc, char** argv)
{
    SystemNetworkSettingsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SystemNetworkSettingsTest.moc"
