#pragma once

#include <QString>

#include <vector>

namespace thisapp {

// One keyboard shortcut as the user reads it: Qt's key names in the program's language and the translated description.
struct SShortcut
{
    QString keys;
    QString description;
};

// The window's keyboard shortcuts, for the shortcut dialog and the options dialog's shortcut tab; the descriptions
// translated in the given context, the showing dialog's own (its class name).
std::vector<SShortcut> shortcutList(char const* context);

} // namespace thisapp
