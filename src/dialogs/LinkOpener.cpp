#include "dialogs/LinkOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QObject>

namespace thisapp {

QString linkAddressText(QUrl const& url)
{
    if (url.isLocalFile())
        return url.toLocalFile();
    if (url.scheme() == QStringLiteral("mailto"))
        return url.path();
    return url.toString();
}

QString linkNotOpenedText(QUrl const& url)
{
    return QObject::tr("No program could open %1. Copy the address from here.")
        .arg(linkAddressText(url));
}

bool openLink(QUrl const& url)
{
    return QDesktopServices::openUrl(url);
}

void tellLinkNotOpened(QWidget* parent, QUrl const& url)
{
    QMessageBox box(
        QMessageBox::Warning, QCoreApplication::applicationName(), linkNotOpenedText(url), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
}

void openLabelLinksOrTell(QLabel* label)
{
    label->setOpenExternalLinks(false);
    QObject::connect(label, &QLabel::linkActivated, label, [label](QString const& link) {
        QUrl const url(link, QUrl::TolerantMode);
        if (!openLink(url))
            tellLinkNotOpened(label->window(), url);
    });
}

} // namespace thisapp
