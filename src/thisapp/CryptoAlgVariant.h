#pragma once

#include "thisapp/CryptoAlgProvider.h"

#include <QVariant>

// Every list or combo item that stands for an algorithm carries it as Qt::UserRole data in this one encoding:
// a QVariantMap {"lib": int library id, "alg": int algorithm id}.
namespace thisapp {

QVariant alg2variant(SAlg const& alg);
// Decodes and validates; an unknown library id or algorithm id reads as 0 on its own, anything unreadable as {0, 0}.
SAlg variant2alg(QVariant const& variant);

} // namespace thisapp
