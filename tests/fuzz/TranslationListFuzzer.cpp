// The languages list reader: any bytes give success, "not XML" or "not UTF-8"; a failure leaves no records;
// every record has a known type and trimmed texts, UTF-8 unless written as character references; and a UTF-8 byte-order
// mark in front changes nothing.
#include "FuzzSupport.h"

#include "i18n/TranslationListLoader.h"
#include "io/ByteOrderMark.h"

#include <vector>

namespace {

using nimbral::i18n::internal::Translation;

struct SLoaded
{
    nimbral::gen::Result result;
    std::vector<Translation<char>> records;

    bool operator==(SLoaded const& other) const
    {
        if (!(result == other.result) || records.size() != other.records.size())
            return false;
        for (std::size_t i = 0; i < records.size(); ++i) {
            Translation<char> const& a = records[i];
            Translation<char> const& b = other.records[i];
            if (a.type != b.type || a.displayName != b.displayName || a.language != b.language || a.country != b.country
                || a.file != b.file || a.description != b.description)
                return false;
        }
        return true;
    }
};

SLoaded load(std::string const& bytes)
{
    std::string const path = qvfuzz::writeScratchFile("languages.xml", bytes);
    nimbral::i18n::internal::TranslationListLoaderXml<char> loader;
    SLoaded loaded;
    loaded.result = loader.load("app", path);
    loader.translations(loaded.records);
    return loaded;
}

std::size_t occurrences(std::string const& text, std::string const& word)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

bool isKnownType(std::int32_t type)
{
    return type == Translation<char>::Other || type == Translation<char>::Properties
        || type == Translation<char>::Translations || type == Translation<char>::Dll;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string const bytes(reinterpret_cast<char const*>(data), size);
    SLoaded const loaded = load(bytes);
    nimbral::gen::Result const r = loaded.result;
    QV_FUZZ_CHECK(r.isOk() || r == (nimbral::gen::Result{5, 0x5660}) || r == (nimbral::gen::Result{5, 0x5668}));
    QV_FUZZ_CHECK(r.isOk() || loaded.records.empty());
    QV_FUZZ_CHECK(loaded.records.size() <= occurrences(bytes, "locale"));
    bool const withCharacterReferences = bytes.find("&#") != std::string::npos;
    for (Translation<char> const& record : loaded.records) {
        QV_FUZZ_CHECK(isKnownType(record.type));
        for (std::string const* text :
            {&record.displayName, &record.language, &record.country, &record.file, &record.description}) {
            QV_FUZZ_CHECK(qvfuzz::isTrimmed(*text));
            // The XML layer writes a numeric character reference out as it stands, also one beyond Unicode
            // or a surrogate; such texts then hold bytes that are not UTF-8, which the windows show as
            // replacement characters.
            if (!withCharacterReferences)
                QV_FUZZ_CHECK(qvfuzz::isValidUtf8(*text));
        }
    }

    if (nimbral::io::encodingOfMark(data, std::min<std::size_t>(size, 4)) == 0)
        QV_FUZZ_CHECK(load("\xEF\xBB\xBF" + bytes) == loaded);
    return 0;
}
