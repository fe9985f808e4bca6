#include "options/SystemNetworkSettings.h"

#include <QProcess>
#include <QStandardPaths>

namespace thisapp {

namespace {

struct SKnownCommand
{
    const char* program;
    const char* argument; // null: none
};

// In order of preference: GNOME, KDE Plasma 5 and 6, then NetworkManager's own editor.
constexpr SKnownCommand kKnownCommands[] = {
    {"gnome-control-center", "network"},
    {"systemsettings5", "kcm_networkmanagement"},
    {"systemsettings", "kcm_networkmanagement"},
    {"nm-connection-editor", nullptr},
};

} // namespace

bool findSystemNetworkSettingsCommand(SSystemCommand& command, ExecutableFinder const& find)
{
    for (SKnownCommand const& known : kKnownCommands) {
        QString const path = find(QString::fromLatin1(known.program));
        if (path.isEmpty())
            continue;
        command.program = path;
        command.arguments.clear();
        if (known.argument != nullptr)
            command.arguments << QString::fromLatin1(known.argument);
        return true;
    }
    return false;
}

bool openSystemNetworkSettings()
{
    SSystemCommand command;
    if (!findSystemNetworkSettingsCommand(
            command, [](QString const& name) { return QStandardPaths::findExecutable(name); }))
        return false;
    return QProcess::startDetached(command.program, command.arguments);
}

} // namespace thisapp
