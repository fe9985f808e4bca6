/*
 * Adds keyboard mnemonics to a list of texts and to a menu bar's titles and menu items. A first
 * pass reserves the letters of the mnemonics already present, and a second marks the remaining
 * texts in order.
 */
#include "widgets/MenuMnemonics.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace thisapp {

namespace {

// The position of the character after a lone '&' (a doubled "&&" is a plain ampersand); -1 when there is none.
int mnemonicPosition(QString const& text)
{
    // A '&' as the last character is not counted. For "Save && &Exit" the doubled pair is stepped
    // over and 9, the position of 'E', is returned.
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return i + 1;
        ++i;
    }
    return -1;
}

QString withMnemonic(QString const& text, QSet<QChar>& used)
{
    for (int i = 0; i < text.size(); ++i) {
        // Letters are compared in lower case, so "File" and "format" compete for the same 'f'.
        QChar const letter = text[i].toLower();
        if (!text[i].isLetterOrNumber() || used.contains(letter))
            continue;
        used.insert(letter);
        QString marked = text;
        marked.insert(i, QLatin1Char('&'));
        return marked;
    }
    return text;
}

void applyToActions(QList<QAction*> const& actions)
{
    QStringList texts;
    QList<QAction*> named;
    // Separators and empty texts take no letter. The named and texts lists stay index-aligned, so
    // marked[i] belongs to named[i].
    for (QAction* action : actions) {
        if (action->isSeparator() || action->text().isEmpty())
            continue;
        named << action;
        texts << action->text();
    }
    QStringList const marked = withMnemonics(texts);
    for (int i = 0; i < named.size(); ++i)
        named[i]->setText(marked[i]);
}

} // namespace

QStringList withMnemonics(QStringList const& texts)
{
    // Existing mnemonics are reserved before any are assigned. For ["Edit", "&Exit"], 'e' is taken
    // first and "Edit" becomes "E&dit".
    QSet<QChar> used;
    for (QString const& text : texts) {
        int const at = mnemonicPosition(text);
        if (at >= 0)
            used.insert(text[at].toLower());
    }
    QStringList result;
    for (QString const& text : texts)
        result << (mnemonicPosition(text) >= 0 ? text : withMnemonic(text, used));
    return result;
}

void addMenuMnemonics(QMenuBar* menuBar)
{
    applyToActions(menuBar->actions());
    // Each menu gets a fresh letter set, so an item may share a letter with a title. Submenus
    // nested deeper are not visited.
    for (QAction* title : menuBar->actions()) {
        if (QMenu* menu = title->menu())
            applyToActions(menu->actions());
    }
}

} // namespace thisapp
