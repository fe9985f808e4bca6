#include "dialogs/AboutInfo.h"

#include "tables/ProductTable.h"
#include "thisapp/FileHelpers.h"

#include <QCoreApplication>
#include <QLabel>

namespace thisapp {

namespace {

QString makerDomain()
{
    return QString::fromLatin1(nimbral::kMakerDomain);
}

} // namespace

QString aboutCopyrightText()
{
    // Not translated: the same line in every language.
    return QStringLiteral("Copyright (C) 2026 ") + makerDomain() + QStringLiteral(". All rights reserved.");
}

QString aboutHomePageAddress()
{
    return QStringLiteral("https://") + makerDomain();
}

QString aboutSupportEmailAddress()
{
    return QStringLiteral("support@") + makerDomain();
}

QString aboutDonateAddress()
{
    // Built on the home page address, so both follow the same domain.
    return aboutHomePageAddress() + QStringLiteral("/donate.htm");
}

QUrl supportEmailUrl(QString const& subject)
{
    // Tolerant parsing accepts a subject holding spaces or other raw characters, since the caller
    // does not escape it; subject "Tool" gives "mailto:support@", then the domain, then
    // "?subject=Tool".
    return QUrl(QStringLiteral("mailto:") + aboutSupportEmailAddress() + QStringLiteral("?subject=") + subject,
        QUrl::TolerantMode);
}

void showAboutTexts(SAboutLabels const& labels, QString const& homePageCaption, QString const& emailCaption,
    QString const& donateCaption)
{
    // For the name "Tool" and version "1.2" the line reads "Tool v1.2".
    labels.version->setText(
        QCoreApplication::applicationName() + QStringLiteral(" v") + QCoreApplication::applicationVersion());
    labels.copyright->setText(aboutCopyrightText());
    labels.homePage->setText(homePageCaption);
    QString const homePage = aboutHomePageAddress();
    labels.homePageUrl->setText(urlText(homePage, homePage));
    labels.email->setText(emailCaption);
    QString const email = aboutSupportEmailAddress();
    labels.emailUrl->setText(urlText(email, email));
    labels.donate->setText(donateCaption);
    QString const donate = aboutDonateAddress();
    labels.donateUrl->setText(urlText(donate, donate));
}

} // namespace thisapp
