#include "dialogs/SecretWipe.h"

#include <cstddef>

namespace thisapp::internal {

namespace {

// Volatile stores, so the compiler cannot drop them as writes to memory that is about to be freed.
void zeroBytes(void* data, std::size_t size)
{
    volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        p[i] = 0;
}

} // namespace

void wipeSecret(QString& text)
{
    // A shared buffer belongs to another holder too: only an unshared one is ours to overwrite.
    if (text.isDetached() && !text.isEmpty())
        zeroBytes(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

void wipeSecret(QByteArray& bytes)
{
    if (bytes.isDetached() && !bytes.isEmpty())
        zeroBytes(bytes.data(), static_cast<std::size_t>(bytes.size()));
    bytes.clear();
}

void wipeSecret(std::string& text)
{
    if (!text.empty())
        zeroBytes(&text[0], text.size());
    text.clear();
}

void wipeSecret(std::vector<unsigned char>& bytes)
{
    if (!bytes.empty())
        zeroBytes(bytes.data(), bytes.size());
    bytes.clear();
}

} // namespace thisapp::internal
