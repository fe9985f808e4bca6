#pragma once

// Overwrites secrets (passwords, keys, their hex texts) before their memory goes back to the allocator, so a
// closed dialog leaves no readable copy behind. Each function also empties its argument.

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

namespace thisapp::internal {

void wipeSecret(QString& text);
void wipeSecret(QByteArray& bytes);
void wipeSecret(std::string& text);
void wipeSecret(std::vector<unsigned char>& bytes);

} // namespace thisapp::internal
