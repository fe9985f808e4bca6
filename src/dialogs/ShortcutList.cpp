#include "dialogs/ShortcutList.h"
#include "dialogs/TranslateNoopIn.h"

#include <QCoreApplication>
#include <QKeySequence>

namespace thisapp {

namespace {

struct SShortcutRow
{
    // Named by Qt's own key names, which Qt's catalogue puts in the program's language as the keyboard labels them
    // ("Strg+F8" in German); the program's own catalogue has no entry for them.
    int keys;
    char const* description;
};

// Every dialog that lists the shortcuts translates their descriptions in its own context, like its other texts.
// clang-format off
SShortcutRow const kShortcutRows[] = {
    {Qt::Key_F5,
        QV_TRANSLATE_NOOP_IN(("CkeyboardShortcutInfoDialog", "COptionsDialog"), "Start encryption")},
    {Qt::Key_F6,
        QV_TRANSLATE_NOOP_IN(("CkeyboardShortcutInfoDialog", "COptionsDialog"), "Start decryption")},
    {Qt::Key_F8,
        QV_TRANSLATE_NOOP_IN(("CkeyboardShortcutInfoDialog", "COptionsDialog"), "Stop encryption/decryption")},
    {Qt::CTRL | Qt::Key_F8,
        QV_TRANSLATE_NOOP_IN(("CkeyboardShortcutInfoDialog", "COptionsDialog"), "Clear entered data")},
    {Qt::CTRL | Qt::Key_F9,
        QV_TRANSLATE_NOOP_IN(("CkeyboardShortcutInfoDialog", "COptionsDialog"), "Open folder with input file")},
    {Qt::CTRL | Qt::Key_F10,
        QV_TRANSLATE_NOOP_IN(("CkeyboardShortcutInfoDialog", "COptionsDialog"), "Open folder with output file")},
    {Qt::CTRL | Qt::Key_O,
        QV_TRANSLATE_NOOP_IN(("CkeyboardShortcutInfoDialog", "COptionsDialog"), "Add file to encrypt/decrypt")},
    {Qt::CTRL | Qt::Key_N,
        QV_TRANSLATE_NOOP_IN(("CkeyboardShortcutInfoDialog", "COptionsDialog"), "Add file to encrypt/decrypt")},
};
// clang-format on

} // namespace

std::vector<SShortcut> shortcutList(char const* context)
{
    std::vector<SShortcut> list;
    for (SShortcutRow const& row : kShortcutRows) {
        list.push_back({QKeySequence(row.keys).toString(QKeySequence::NativeText),
            QCoreApplication::translate(context, row.description)});
    }
    return list;
}

} // namespace thisapp
