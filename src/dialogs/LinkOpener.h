#pragma once

#include <QUrl>

class QLabel;

// The one way the program opens a link (a web page, a new mail, a folder): with the desktop's program for it. Tests
// stand in for the desktop with QDesktopServices::setUrlHandler.
namespace thisapp {

// Hands the address to the desktop. Whether a program took it is not asked: when none does, nothing is shown.
void openLink(QUrl const& url);

// Opens the links of a label through openLink, in place of the label's own opening.
void openLabelLinks(QLabel* label);

} // namespace thisapp
