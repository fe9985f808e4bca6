// The properties reader: every pair has a trimmed, non-empty key without a line break; keys and values are
// UTF-8; a key prefix only goes in front of every key; a key filter only removes the pairs it refuses.
//
// Layout: the default encoding selector, then the file bytes.
#include "FuzzSupport.h"

#include "file/PropertiesFileReader.h"

#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

class Collector : public nimbral::vars::internal::IVariablesSetter<char>
{
public:
    nimbral::gen::Result setVariable(std::string const& name, std::string const& value) override
    {
        pairs.emplace_back(name, value);
        return {};
    }
    nimbral::gen::Result setVariable(
        std::string const& name, std::string const& value, nimbral::vars::internal::SVariableOptions const&) override
    {
        return setVariable(name, value);
    }

    Pairs pairs;
};

// Refuses keys holding an 'x', a letter the corpus uses often.
class NoX : public nimbral::file::IPropertiesKeyFilter<char>
{
public:
    bool accept(std::string const& key) override { return key.find('x') == std::string::npos; }
};

Pairs read(std::string const& path, int encoding, std::string const& prefix, bool filtered)
{
    nimbral::file::internal::PropertiesFileReader<char> reader;
    Collector collector;
    NoX filter;
    QV_FUZZ_CHECK(reader.read(path, &collector, &filter, nullptr, !filtered, prefix, encoding).isOk());
    return collector.pairs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    qvfuzz::Input input(data, size);
    static int const encodings[] = {0, 1, 20, 21};
    int const encoding = encodings[input.byte() % 4];
    std::string const bytes = input.rest();
    std::string const path = qvfuzz::writeScratchFile("strings.properties", bytes);

    Pairs const pairs = read(path, encoding, "", false);
    std::size_t lines = 1;
    for (char c : bytes)
        lines += c == '\n';
    QV_FUZZ_CHECK(pairs.size() <= lines);
    for (auto const& [key, value] : pairs) {
        QV_FUZZ_CHECK(!key.empty() && qvfuzz::isTrimmed(key));
        QV_FUZZ_CHECK(key.find('\n') == std::string::npos);
        QV_FUZZ_CHECK(qvfuzz::isValidUtf8(key) && qvfuzz::isValidUtf8(value));
    }

    Pairs prefixed = read(path, encoding, "p.", false);
    QV_FUZZ_CHECK(prefixed.size() == pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i)
        QV_FUZZ_CHECK(prefixed[i].first == "p." + pairs[i].first && prefixed[i].second == pairs[i].second);

    Pairs kept;
    for (auto const& pair : pairs) {
        if (pair.first.find('x') == std::string::npos)
            kept.push_back(pair);
    }
    QV_FUZZ_CHECK(read(path, encoding, "", true) == kept);
    return 0;
}
