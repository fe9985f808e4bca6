// Runs the options tests with HOME and the settings folders in a temporary folder, so nothing here can read or
// write the user's real settings.

#include <QApplication>
#include <QTemporaryDir>

int runOptionsDialogTests(int argc, char** argv);
int runSystemNetworkSettingsTests(int argc, char** argv);

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationVersion(QStringLiteral("2.1.3.185"));

    int failures = 0;
    failures += runOptionsDialogTests(argc, argv);
    failures += runSystemNetworkSettingsTests(argc, argv);
    return failures;
}
