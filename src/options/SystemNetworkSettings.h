#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Stand-in for the operating system's network preference pane, which Linux desktops do not have: the known
// desktops' network settings programs, started directly with a fixed argument list (never through a shell).
namespace thisapp {

struct SSystemCommand
{
    QString program; // the absolute path found
    QStringList arguments;
};

// Finds a program by name on PATH; empty when there is none.
using ExecutableFinder = std::function<QString(QString const& name)>;

// The first known network settings program that is installed; false when none is.
bool findSystemNetworkSettingsCommand(SSystemCommand& command, ExecutableFinder const& find);

// Starts the desktop's network settings detached; false when no known program is installed or it fails to start.
bool openSystemNetworkSettings();

} // namespace thisapp
