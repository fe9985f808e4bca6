#pragma once

#include <QString>
#include <QUrl>

class QLabel;
class QWidget;

namespace thisapp {

// The address as the user would type it somewhere else: a folder's path, a mail address, else the whole address.
QString linkAddressText(QUrl const& url);

// Says that no program of this desktop opened the address, and gives the address for the user to copy.
QString linkNotOpenedText(QUrl const& url);

// Opens the address with the desktop's program for it (browser, mail program, file manager); false when no
// program took it, for example on a desktop without a browser.
bool openLink(QUrl const& url);

// Tells the user in a message box over parent that the address was not opened; its text can be selected and
// copied.
void tellLinkNotOpened(QWidget* parent, QUrl const& url);

// Opens the links of a label through openLink, telling the user when one is not opened, instead of Qt's own
// opening, which fails without a word.
void openLabelLinksOrTell(QLabel* label);

} // namespace thisapp
