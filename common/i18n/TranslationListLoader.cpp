/*
 * Loads the XML translation list into memory. load reads the whole file as UTF-8, widens it for
 * the XML parser, and turns each enabled "locale" child of the top "locales" element into a
 * Translation record, which translations then copies out. The factory hands out a new XML loader
 * on each call. Each load starts by clearing the records of the previous one.
 */
#include "i18n/TranslationListLoader.h"

#include "file/PathUtils.h"
#include "file/StringUtils.h"
#include "file/Utf8FileReader.h"
#include "xml/XmlDocument.h"

namespace nimbral::i18n::internal {

namespace {

constexpr gen::Result kNotXml{5, 0x5660};
constexpr gen::Result kBadText{5, 0x5668};

std::int32_t typeOf(const std::wstring& fileType)
{
    // ASCII case alone: towlower follows the locale, and a Turkish one would not read "TRANSLATIONS".
    using str::equalsNoCase;
    if (equalsNoCase(fileType, L"properties"))
        return Translation<char>::Properties;
    if (equalsNoCase(fileType, L"translations"))
        return Translation<char>::Translations;
    if (equalsNoCase(fileType, L"dll"))
        return Translation<char>::Dll;
    return Translation<char>::Other;
}

std::wstring wideAttribute(const xml::XmlElement& element, const char* name)
{
    std::wstring value = str::utf8ToWide(element.attribute(name));
    str::trim(value);
    return value;
}

std::string textAttribute(const xml::XmlElement& element, const char* name)
{
    std::string value = element.attribute(name);
    str::trim(value);
    return value;
}

// False when the element is switched off with a true word in "disabled".
bool readLocale(const xml::XmlElement& element, Translation<char>& out)
{
    std::wstring disabled = wideAttribute(element, "disabled");
    // A blank or missing "disabled" keeps the locale. Only a value that isBoolWord accepts as a
    // true word drops it.
    if (!disabled.empty() && str::isBoolWord(disabled, true))
        return false;
    out.type = typeOf(wideAttribute(element, "filetype"));
    out.displayName = textAttribute(element, "displayname");
    out.language = textAttribute(element, "language");
    out.country = textAttribute(element, "country");
    out.file = textAttribute(element, "file");
    out.description = textAttribute(element, "description");
    return true;
}

} // namespace

// Only the byte-string form exists: the text helpers underneath work on UTF-8.
template <class C>
gen::Result TranslationListLoaderXml<C>::load(const String& /*name*/, const String& path)
{
    m_list.clear();
    // The list was already cleared above, so a check that fails here leaves no records from an
    // earlier load.
    if (path.empty())
        return {5, 40};
    if (!path::isRegularFile(path))
        return {5, 41};

    file::Utf8FileReader reader;
    gen::Result opened = reader.open(path, 0);
    if (opened.isSet())
        return opened;
    std::string text = reader.readAll();
    reader.close();
    // An empty file is not an error: it gives an empty list and {0,0}.
    if (text.empty())
        return {0, 0};

    try {
        std::wstring wide = str::utf8ToWide(text);
        if (wide.empty())
            return kBadText; // not valid UTF-8
        xml::XmlDocument document;
        if (!document.loadWide(wide))
            return kNotXml;
        xml::XmlElement locales = document.topElement("locales");
        // Only "locale" children of the top element are read. Other elements are ignored, and a
        // disabled locale adds no record.
        for (const xml::XmlElement& element : locales.children("locale")) {
            Translation<C> record;
            if (readLocale(element, record))
                m_list.push_back(record);
        }
    } catch (...) {
        // Any exception while converting or walking the elements is reported as kBadText. Records
        // pushed before it stay in the list.
        return kBadText;
    }
    return {0, 0};
}

template <class C>
void TranslationListLoaderXml<C>::translations(std::vector<Translation<C>>& out)
{
    // Copying the list onto itself is skipped.
    if (&out != &m_list)
        out = m_list;
}

template <class C>
gen::Result TranslationListLoaderFactory<C>::create(ITranslationListLoader<C>** out, int /*type*/)
{
    // The new loader is owned by the caller, who must delete it. The type argument is ignored, so
    // every call gives the XML loader.
    if (out == nullptr)
        return {5, 6};
    *out = new TranslationListLoaderXml<C>();
    return {0, 0};
}

template class TranslationListLoaderXml<char>;
template class TranslationListLoaderFactory<char>;

} // namespace nimbral::i18n::internal
