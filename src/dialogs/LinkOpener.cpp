/*
 * Routes links to QDesktopServices::openUrl, for plain addresses and for label links alike.
 */
#include "dialogs/LinkOpener.h"

#include <QDesktopServices>
#include <QLabel>
#include <QObject>

namespace thisapp {

void openLink(QUrl const& url)
{
    QDesktopServices::openUrl(url);
}

void openLabelLinks(QLabel* label)
{
    // Turned off, so a click is opened only by the connection below.
    label->setOpenExternalLinks(false);
    QObject::connect(
        label, &QLabel::linkActivated, label, [](QString const& link) { openLink(QUrl(link, QUrl::TolerantMode)); });
}

} // namespace thisapp
