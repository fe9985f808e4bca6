#pragma once

#include <QString>

#include <vector>

namespace thisapp {

// One keyboard shortcut as the user reads it: the keys, the same in every language, and the translated description.
struct SShortcut
{
    QString keys;
    QString description;
};

// How a list writes the keys: the shortcut dialog puts the key names in single quotation marks ("'Ctrl+F8' (Cmd+F8)"),
// the options dialog's table does not ("Ctrl+F8 (Cmd+F8)").
enum class EShortcutKeyQuotes
{
    None,
    Single,
};

// The window's keyboard shortcuts, for the shortcut dialog and the options dialog's shortcut tab; the descriptions
// translated in the given context, the showing dialog's own (its class name).
std::vector<SShortcut> shortcutList(char const* context, EShortcutKeyQuotes quotes);

} // namespace thisapp
