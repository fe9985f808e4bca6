#pragma once

// The maker's addresses and copyright line, shown by the about dialog and the options dialog's about tab.

#include <QString>
#include <QUrl>

namespace thisapp {

QString aboutCopyrightText();
QString aboutHomePageAddress();
QString aboutSupportEmailAddress();
QString aboutDonateAddress();

// The new-message link of the support address, with the application name as subject.
QUrl supportEmailUrl();

} // namespace thisapp
