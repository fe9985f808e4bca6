#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QLabel;
class QWidget;

// The one way the program opens a link (a web page, a new mail, a folder) and tells the user when nothing opened
// it. Tests stand in for the desktop with QDesktopServices::setUrlHandler.
namespace thisapp {

// Shows the user a text: in a message box, on a window's message line.
using TellUser = std::function<void(QString const& text)>;

// Opens the address with the desktop's program for it (browser, mail program, file manager). When no program takes
// it, for example on a desktop without a browser, tell gets the text that says so, with the address to copy.
void openLinkOrTell(QUrl const& url, TellUser const& tell);

// A tell for dialogs: a message box over parent whose text can be selected and copied.
TellUser tellInMessageBox(QWidget* parent);

// Opens the links of a label through openLinkOrTell, with a message box over the label's window, instead of Qt's
// own opening, which fails without a word.
void openLabelLinksOrTell(QLabel* label);

} // namespace thisapp
