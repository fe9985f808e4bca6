#include "dialogs/AboutInfo.h"

#include "app/tables/ProductTable.h"

#include <QCoreApplication>

namespace thisapp {

namespace {

QString makerDomain()
{
    return QString::fromLatin1(nimbral::kMakerDomain);
}

} // namespace

QString aboutCopyrightText()
{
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
    return aboutHomePageAddress() + QStringLiteral("/donate.htm");
}

QUrl supportEmailUrl()
{
    return QUrl(QStringLiteral("mailto:") + aboutSupportEmailAddress() + QStringLiteral("?subject=")
            + QCoreApplication::applicationName(),
        QUrl::TolerantMode);
}

} // namespace thisapp
