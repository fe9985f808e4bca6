#include "dialogs/ShortcutList.h"
#include "dialogs/TranslateNoopIn.h"

#include <QCoreApplication>

namespace thisapp {

namespace {

struct SShortcutRow
{
    // The keys as the program names them, never translated; macKeys, where there is one, is the same shortcut on a
    // Mac keyboard.
    char const* keys;
    char const* macKeys;
    char const* description;
};

// Every dialog that lists the shortcuts translates their descriptions in its own context, like its other texts.
// clang-format off
SShortcutRow const kShortcutRows[] = {
    {"F5", nullptr,
        QV_TRANSLATE_NOOP_IN(("CkeyboardShortcutInfoDialog", "COptionsDialog"), "Start encryption")},
    {"F6", nullptr,
        QV_TRANSLATE_NOOP_IN(("CkeyboardShortcutInfoDialog", "COptionsDialog"), "Start decryption")},
    {"F8", nullptr,
        QV_TRANSLATE_NOOP_IN(("CkeyboardShortcutInfoDialog", "COptionsDialog"), "Stop encryption/decryption")},
    {"Ctrl+F8", "Cmd+F8",
        QV_TRANSLATE_NOOP_IN(("CkeyboardShortcutInfoDialog", "COptionsDialog"), "Clear entered data")},
    {"Ctrl+F9", "Cmd+F9",
        QV_TRANSLATE_NOOP_IN(("CkeyboardShortcutInfoDialog", "COptionsDialog"), "Open folder with input file")},
    {"Ctrl+F10", "Cmd+F10",
        QV_TRANSLATE_NOOP_IN(("CkeyboardShortcutInfoDialog", "COptionsDialog"), "Open folder with output file")},
    {"Ctrl+O", "Cmd+O",
        QV_TRANSLATE_NOOP_IN(("CkeyboardShortcutInfoDialog", "COptionsDialog"), "Add file to encrypt/decrypt")},
    {"Ctrl+N", "Cmd+N",
        QV_TRANSLATE_NOOP_IN(("CkeyboardShortcutInfoDialog", "COptionsDialog"), "Add file to encrypt/decrypt")},
};
// clang-format on

QString keyText(SShortcutRow const& row, EShortcutKeyQuotes quotes)
{
    QString const quote = quotes == EShortcutKeyQuotes::Single ? QStringLiteral("'") : QString();
    QString text = quote + QString::fromLatin1(row.keys) + quote;
    if (row.macKeys != nullptr)
        text += QStringLiteral(" (") + QString::fromLatin1(row.macKeys) + QStringLiteral(")");
    return text;
}

} // namespace

std::vector<SShortcut> shortcutList(char const* context, EShortcutKeyQuotes quotes)
{
    std::vector<SShortcut> list;
    for (SShortcutRow const& row : kShortcutRows)
        list.push_back({keyText(row, quotes), QCoreApplication::translate(context, row.description)});
    return list;
}

} // namespace thisapp
