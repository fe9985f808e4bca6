/*
 * Reads the Crypto++ known-answer files into KnownAnswer records. readDatFile splits a file into
 * whitespace tokens and takes them three at a time as hex key, plaintext and ciphertext.
 * readVectorFile first joins backslash-continued lines, then gathers "Field: value" lines into a
 * map; at each Test line, makeRecord turns that map into a record and decodes byte fields through
 * decodeValue. Fields carry over from one record to the next until an AlgorithmType line clears
 * them. hexToBytes and bytesToHex are the shared conversions for the decoders and for callers that
 * compare results as hex.
 */
#include "CryptoppTestFiles.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace qvtest {
namespace {

// Accepts only hex digits in an even count, so hexToBytes never meets a half byte; an empty string
// passes and decodes to no bytes.
bool isHexText(const std::string& text)
{
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return text.size() % 2 == 0;
}

// Strips spaces, tabs and carriage returns at both ends; a string made only of these gives an
// empty string.
std::string trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> tokens(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string t; in >> t;)
        out.push_back(t);
    return out;
}

// Each word must be exactly 2 * wordBytes hex digits, and its bytes are appended in reverse, so
// words are stored little-endian: "word32 01020304" gives 04 03 02 01. On the first bad word it
// returns false and leaves out partly filled.
bool appendWords(const std::vector<std::string>& words, std::size_t wordBytes, Bytes& out)
{
    for (const auto& word : words) {
        if (word.size() != 2 * wordBytes || !isHexText(word))
            return false;
        const Bytes be = hexToBytes(word);
        out.insert(out.end(), be.rbegin(), be.rend());
    }
    return true;
}

// Decodes one field value; nullopt for a form this reader does not know.
std::optional<Bytes> decodeValue(const std::string& raw)
{
    std::string value = trim(raw);
    // A quoted value becomes its raw characters as bytes, without the quotes and with no escape
    // handling.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return Bytes(value.begin() + 1, value.end() - 1);

    auto parts = tokens(value);
    std::size_t repeat = 1;
    // A first token of 'r' followed by a digit sets a repeat count and is removed, so "r3 0a0b"
    // gives 0a0b0a0b0a0b.
    if (!parts.empty() && parts[0].size() > 1 && parts[0][0] == 'r'
        && std::isdigit(static_cast<unsigned char>(parts[0][1]))) {
        repeat = std::stoul(parts[0].substr(1));
        parts.erase(parts.begin());
    }

    Bytes once;
    if (!parts.empty() && (parts[0] == "word32" || parts[0] == "word64")) {
        const std::size_t wordBytes = parts[0] == "word32" ? 4 : 8;
        if (!appendWords({parts.begin() + 1, parts.end()}, wordBytes, once))
            return std::nullopt;
    } else {
        // Any other value is hex, possibly split by spaces: the tokens are joined before the
        // check, so "01 02" gives 0102. A token that is not hex, such as an unknown keyword, makes
        // the whole value unknown.
        std::string hex;
        for (const auto& p : parts)
            hex += p;
        if (!isHexText(hex))
            return std::nullopt;
        once = hexToBytes(hex);
    }

    Bytes out;
    // A count of r0 gives an empty result.
    out.reserve(once.size() * repeat);
    for (std::size_t i = 0; i < repeat; ++i)
        out.insert(out.end(), once.begin(), once.end());
    return out;
}

// Joins lines continued with a trailing backslash.
std::vector<std::string> logicalLines(std::istream& in)
{
    std::vector<std::string> lines;
    std::string pending;
    for (std::string line; std::getline(in, line);) {
        // The carriage return is removed before the backslash test, so CRLF files continue lines
        // too.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.back() == '\\') {
            // The backslash is dropped and a space added, so the joined pieces still split into
            // separate tokens.
            pending += line.substr(0, line.size() - 1) + " ";
            continue;
        }
        lines.push_back(pending + line);
        pending.clear();
    }
    // A continuation on the last line of the file is kept, not lost.
    if (!pending.empty())
        lines.push_back(pending);
    return lines;
}

// Name is stored trimmed, the five byte fields are decoded into the record, and every other field
// is kept as trimmed text. If one byte field cannot be decoded, the whole record is dropped.
std::optional<KnownAnswer> makeRecord(const std::map<std::string, std::string>& fields, const std::string& test)
{
    KnownAnswer record;
    record.test = test;
    const std::map<std::string, Bytes*> decoded
        = {{"Key", &record.key}, {"IV", &record.iv}, {"Plaintext", &record.plaintext},
            {"Ciphertext", &record.ciphertext}, {"CiphertextXorDigest", &record.ciphertextXorDigest}};
    for (const auto& [field, value] : fields) {
        if (field == "Name") {
            record.name = trim(value);
            continue;
        }
        const auto target = decoded.find(field);
        if (target == decoded.end()) {
            record.otherFields[field] = trim(value);
            continue;
        }
        auto bytes = decodeValue(value);
        if (!bytes)
            return std::nullopt;
        *target->second = std::move(*bytes);
    }
    return record;
}

} // namespace

std::optional<std::string> cryptoppDataDir()
{
    // The folder is fixed, and it counts only when both TestVectors and TestData exist under it.
    const std::string dir = "/usr/share/crypto++";
    struct stat st
    {
    };
    if (::stat((dir + "/TestVectors").c_str(), &st) != 0 || ::stat((dir + "/TestData").c_str(), &st) != 0)
        return std::nullopt;
    return dir;
}

// A file that cannot be opened reads no tokens and gives an empty list. Reading stops at the first
// triple that holds a non-hex token, and a trailing group of fewer than three tokens is ignored.
std::vector<KnownAnswer> readDatFile(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> fields;
    for (std::string t; in >> t;)
        fields.push_back(t);

    std::vector<KnownAnswer> out;
    for (std::size_t i = 0; i + 2 < fields.size(); i += 3) {
        if (!isHexText(fields[i]) || !isHexText(fields[i + 1]) || !isHexText(fields[i + 2]))
            break;
        KnownAnswer record;
        record.test = "Encrypt";
        record.key = hexToBytes(fields[i]);
        record.plaintext = hexToBytes(fields[i + 1]);
        record.ciphertext = hexToBytes(fields[i + 2]);
        out.push_back(std::move(record));
    }
    return out;
}

std::vector<KnownAnswer> readVectorFile(const std::string& path)
{
    std::ifstream in(path);
    std::vector<KnownAnswer> out;
    std::map<std::string, std::string> fields;
    for (const auto& line : logicalLines(in)) {
        // Lines starting with '#' and lines without a colon are skipped. The field name is the
        // text before the first colon, untrimmed; the value keeps its leading space until it is
        // trimmed.
        if (line.empty() || line[0] == '#')
            continue;
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string field = line.substr(0, colon);
        const std::string value = line.substr(colon + 1);
        // AlgorithmType starts a new block, discarding every carried field.
        if (field == "AlgorithmType") {
            fields.clear();
            fields[field] = trim(value);
        } else if (field == "Test") {
            if (auto record = makeRecord(fields, trim(value)))
                out.push_back(std::move(*record));
            // These apply to the one test they precede; the other fields carry on to the next record.
            for (const char* once : {"Tweak", "Seek", "Seek64", "InitialBlock", "BlockCounter", "Comment"})
                fields.erase(once);
        } else {
            // A repeated field overwrites its earlier value for the next record.
            fields[field] = value;
        }
    }
    return out;
}

// Two digits make one byte, high digit first; an odd last digit is ignored. stoul throws on
// non-hex text, so the readers here check with isHexText first.
Bytes hexToBytes(const std::string& hex)
{
    Bytes out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string bytesToHex(const Bytes& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (auto b : bytes) {
        // High nibble first, in lowercase: byte 0xA5 gives "a5".
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

} // namespace qvtest
