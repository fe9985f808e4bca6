#include "dialogs/ShortcutList.h"

#include <QCoreApplication>
#include <QKeySequence>

namespace thisapp {

namespace {

// The descriptions are translated in the shortcut dialog's context, wherever they are shown.
constexpr char kContext[] = "CkeyboardShortcutInfoDialog";

struct SShortcutRow
{
    int keys; // named by the platform's own key names, never translated
    char const* description;
};

// clang-format off
SShortcutRow const kShortcutRows[] = {
    {Qt::Key_F5,             QT_TRANSLATE_NOOP("CkeyboardShortcutInfoDialog", "Start encryption")},
    {Qt::Key_F6,             QT_TRANSLATE_NOOP("CkeyboardShortcutInfoDialog", "Start decryption")},
    {Qt::Key_F8,             QT_TRANSLATE_NOOP("CkeyboardShortcutInfoDialog", "Stop encryption/decryption")},
    {Qt::CTRL | Qt::Key_F8,  QT_TRANSLATE_NOOP("CkeyboardShortcutInfoDialog", "Clear entered data")},
    {Qt::CTRL | Qt::Key_F9,  QT_TRANSLATE_NOOP("CkeyboardShortcutInfoDialog", "Open folder with input file")},
    {Qt::CTRL | Qt::Key_F10, QT_TRANSLATE_NOOP("CkeyboardShortcutInfoDialog", "Open folder with output file")},
    {Qt::CTRL | Qt::Key_O,   QT_TRANSLATE_NOOP("CkeyboardShortcutInfoDialog", "Add file to encrypt/decrypt")},
    {Qt::CTRL | Qt::Key_N,   QT_TRANSLATE_NOOP("CkeyboardShortcutInfoDialog", "Add file to encrypt/decrypt")},
};
// clang-format on

} // namespace

std::vector<SShortcut> shortcutList()
{
    std::vector<SShortcut> list;
    for (SShortcutRow const& row : kShortcutRows) {
        list.push_back({QKeySequence(row.keys).toString(QKeySequence::NativeText),
            QCoreApplication::translate(kContext, row.description)});
    }
    return list;
}

} // namespace thisapp
