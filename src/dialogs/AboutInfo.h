#pragma once

// The maker's addresses and copyright line, shown by the about dialog and the options dialog's about tab.

#include <QString>
#include <QUrl>

class QLabel;

namespace thisapp {

QString aboutCopyrightText();
QString aboutHomePageAddress();
QString aboutSupportEmailAddress();
QString aboutDonateAddress();

// The labels of the about block, which the about dialog and the options dialog's about tab both carry.
struct SAboutLabels
{
    QLabel* version;
    QLabel* copyright;
    QLabel* homePage;
    QLabel* homePageUrl;
    QLabel* email;
    QLabel* emailUrl;
    QLabel* donate;
    QLabel* donateUrl;
};

// Fills the about block. The captions come translated by the caller, so each dialog keeps its own translation
// context; the version line, the copyright and the links are the same everywhere.
void showAboutTexts(SAboutLabels const& labels, QString const& homePageCaption, QString const& emailCaption,
    QString const& donateCaption);

// The new-message link of the support address with the subject, taken as it is (nothing escaped beforehand).
QUrl supportEmailUrl(QString const& subject);

} // namespace thisapp
