#include "dialogs/LinkOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QObject>

namespace thisapp {

namespace {

// The address as the user would type it somewhere else: a folder's path, a mail address, else the whole address.
QString linkAddressText(QUrl const& url)
{
    if (url.isLocalFile())
        return url.toLocalFile();
    if (url.scheme() == QStringLiteral("mailto"))
        return url.path();
    return url.toString();
}

} // namespace

void openLinkOrTell(QUrl const& url, TellUser const& tell)
{
    if (QDesktopServices::openUrl(url))
        return;
    tell(QObject::tr("No program could open %1. Copy the address from here.").arg(linkAddressText(url)));
}

TellUser tellInMessageBox(QWidget* parent)
{
    return [parent](QString const& text) {
        QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), text, QMessageBox::Ok, parent);
        box.setTextFormat(Qt::PlainText);
        box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        box.exec();
    };
}

void openLabelLinksOrTell(QLabel* label)
{
    label->setOpenExternalLinks(false);
    QObject::connect(label, &QLabel::linkActivated, label, [label](QString const& link) {
        openLinkOrTell(QUrl(link, QUrl::TolerantMode), tellInMessageBox(label->window()));
    });
}

} // namespace thisapp
