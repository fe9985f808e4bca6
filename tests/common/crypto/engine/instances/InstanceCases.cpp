/*
 * Builds the table of InstanceCase rows that the cross-check suites run over. run<Object> turns a
 * Crypto++ object type into a LibraryRun function pointer. block wraps a cipher in CBC mode,
 * stream uses the cipher's own classes, and wideRc6 and lightweight plug in other implementations.
 * withOpenssl and withPycryptodome copy a row and add an outside tool's cipher name. makeCases
 * lists every row with its key, IV and block sizes and its known-answer sources, and instanceCases
 * builds that list once and hands out the same vector afterwards.
 */
#include "InstanceCases.h"
#include "ReferenceSimonSpeck.h"

#include "crypto/engine/ciphers/WideKeyRc6.h"

#include <cryptopp/aes.h>
#include <cryptopp/aria.h>
#include <cryptopp/blowfish.h>
#include <cryptopp/camellia.h>
#include <cryptopp/cast.h>
#include <cryptopp/des.h>
#include <cryptopp/gost.h>
#include <cryptopp/idea.h>
#include <cryptopp/kalyna.h>
#include <cryptopp/mars.h>
#include <cryptopp/modes.h>
#include <cryptopp/panama.h>
#include <cryptopp/rc5.h>
#include <cryptopp/rc6.h>
#include <cryptopp/salsa.h>
#include <cryptopp/seed.h>
#include <cryptopp/serpent.h>
#include <cryptopp/shacal2.h>
#include <cryptopp/skipjack.h>
#include <cryptopp/sm4.h>
#include <cryptopp/sosemanuk.h>
#include <cryptopp/tea.h>
#include <cryptopp/threefish.h>
#include <cryptopp/twofish.h>

namespace qvtest {
namespace {

using nimbral::crypto::ESymAlg;
using Kind = KnownAnswerSource::Kind;

// Each call creates and keys a new object, so no cipher state passes from one call to the next.
// The output has the same length as the input, and empty input skips ProcessData and returns an
// empty buffer.
template <class Object>
Bytes run(const Bytes& key, const Bytes& iv, const Bytes& in)
{
    Object object;
    object.SetKeyWithIV(key.data(), key.size(), iv.data(), iv.size());
    Bytes out(in.size());
    if (!in.empty())
        object.ProcessData(out.data(), in.data(), in.size());
    return out;
}

template <class Cipher>
InstanceCase block(ESymAlg alg, const char* label, std::size_t key, std::vector<KnownAnswerSource> answers = {})
{
    // The CBC IV is one block, so the block size also fills the IV-size field. Field order is alg,
    // label, key, IV, block, encrypt, decrypt, openssl, legacy flag, pycryptodome, answers.
    constexpr std::size_t b = Cipher::BLOCKSIZE;
    return {alg, label, key, b, b, &run<typename CryptoPP::CBC_Mode<Cipher>::Encryption>,
        &run<typename CryptoPP::CBC_Mode<Cipher>::Decryption>, nullptr, false, nullptr, std::move(answers)};
}

template <class Cipher>
InstanceCase stream(
    ESymAlg alg, const char* label, std::size_t key, std::size_t iv, std::vector<KnownAnswerSource> answers = {})
{
    // A block size of 0 marks the row as a stream cipher for isStream, and the IV length is given
    // separately.
    return {alg, label, key, iv, 0, &run<typename Cipher::Encryption>, &run<typename Cipher::Decryption>, nullptr,
        false, nullptr, std::move(answers)};
}

// The row is taken by value and returned changed, so the call can wrap a block or stream call
// directly. Setting legacy makes the openssl calls append the legacy provider arguments.
InstanceCase withOpenssl(InstanceCase c, const char* cipher, bool legacy = false)
{
    c.openssl = cipher;
    c.opensslLegacy = legacy;
    return c;
}

InstanceCase withPycryptodome(InstanceCase c, const char* cipher)
{
    // The name must be one the embedded Python script accepts, "Salsa20" or "Blowfish", or its run
    // fails.
    c.pycryptodome = cipher;
    return c;
}

// The 48- and 64-byte RC6 keys go through WideKeyRc6's CBC classes instead of CryptoPP::RC6. Their
// only known answers come from the RC6 reference on generated vectors.
InstanceCase wideRc6(ESymAlg alg, const char* label, std::size_t key)
{
    using nimbral::cryptopp::internal::WideKeyRc6;
    return {alg, label, key, 16, 16, &run<WideKeyRc6::CbcEncryption>, &run<WideKeyRc6::CbcDecryption>, nullptr, false,
        nullptr, {{Kind::ReferenceRc6}}};
}

// Adapts referenceLightweightCbc to the LibraryRun signature; the template arguments fix the
// family and direction, so each combination gets its own function pointer.
template <LightweightFamily Family, bool Encrypt>
Bytes runReference(const Bytes& key, const Bytes& iv, const Bytes& in)
{
    return referenceLightweightCbc(Family, Encrypt, key, iv, in);
}

// SIMON and SPECK are checked against the test's reference: the library's classes hold words in the mirror image of
// the stored order. Their own vectors still serve, turned round.
template <LightweightFamily Family>
InstanceCase lightweight(ESymAlg alg, const char* label, std::size_t key, const char* vectorFile, const char* record)
{
    // The block is half the key here: a 16-byte key gives an 8-byte block (Simon64, Speck64) and a
    // 32-byte key gives 16 (Simon128, Speck128). The vector-file source is marked mirrored, so its
    // key and blocks are byte-reversed before use.
    const std::size_t block = key / 2;
    return {alg, label, key, block, block, &runReference<Family, true>, &runReference<Family, false>, nullptr, false,
        nullptr, {{Kind::DesignersAnswer}, {Kind::VectorFile, vectorFile, record, "", true}}};
}

std::vector<InstanceCase> makeCases()
{
    using namespace CryptoPP;
    // Sources can be shared by several rows. A VectorFile source keeps only records whose Name
    // matches, and rows keep only records whose key length equals their own, so one source can
    // serve the 128-, 192- and 256-bit rows.
    const KnownAnswerSource panama{Kind::VectorFile, "panama.txt", "Panama-LE"};
    const KnownAnswerSource sosemanuk{Kind::VectorFile, "sosemanuk.txt", "Sosemanuk"};
    const KnownAnswerSource salsa{Kind::VectorFile, "salsa.txt", "Salsa20"};
    const KnownAnswerSource xsalsa{Kind::VectorFile, "salsa.txt", "XSalsa20"};
    const KnownAnswerSource rc6{Kind::DatFile, "rc6val.dat"};
    const KnownAnswerSource rc6Reference{Kind::ReferenceRc6};
    const KnownAnswerSource marsDat{Kind::DatFile, "marsval.dat"};
    const KnownAnswerSource marsTxt{Kind::VectorFile, "mars.txt", "MARS/ECB"};
    const KnownAnswerSource twofish{Kind::DatFile, "twofishv.dat"};
    const KnownAnswerSource serpent{Kind::DatFile, "serpentv.dat"};
    const KnownAnswerSource cast256{Kind::DatFile, "cast256v.dat"};
    const KnownAnswerSource idea{Kind::DatFile, "ideaval.dat"};
    const KnownAnswerSource camellia{Kind::VectorFile, "camellia.txt", "Camellia/ECB"};
    const KnownAnswerSource seed{Kind::VectorFile, "seed.txt", "SEED/ECB"};
    const KnownAnswerSource rc5Reference{Kind::ReferenceRc5};
    const KnownAnswerSource skipjackDat{Kind::DatFile, "skipjack.dat"};
    const KnownAnswerSource skipjackTxt{Kind::VectorFile, "skipjack.txt", "SKIPJACK/ECB"};
    const KnownAnswerSource shacal2Dat{Kind::DatFile, "shacal2v.dat"};
    const KnownAnswerSource shacal2Txt{Kind::VectorFile, "shacal2.txt", "SHACAL-2/ECB"};
    const KnownAnswerSource tea{Kind::VectorFile, "tea.txt", "TEA/ECB"};
    // The only source here that names rounds: XTEA records must carry Rounds 32. Every other
    // source leaves rounds empty, so its records that have a Rounds field are skipped.
    const KnownAnswerSource xtea{Kind::VectorFile, "tea.txt", "XTEA/ECB", "32"};
    const KnownAnswerSource gost{Kind::DatFile, "gostval.dat"};
    const KnownAnswerSource sm4{Kind::VectorFile, "sm4.txt", "SM4/ECB"};
    const KnownAnswerSource aria{Kind::VectorFile, "aria.txt", "ARIA/ECB"};

    // The list order is the parameter order of every suite. Rows without sources, openssl or
    // pycryptodome are checked only against the library classes. Salsa20 rows take an 8-byte IV
    // and XSalsa20 a 24-byte one.
    return {
        stream<PanamaCipher<LittleEndian>>(ESymAlg::Panama, "Panama", 32, 32, {panama}),
        stream<Sosemanuk>(ESymAlg::Sosemanuk128, "Sosemanuk128", 16, 16),
        stream<Sosemanuk>(ESymAlg::Sosemanuk192, "Sosemanuk192", 24, 16),
        stream<Sosemanuk>(ESymAlg::Sosemanuk256, "Sosemanuk256", 32, 16, {sosemanuk}),
        withPycryptodome(stream<Salsa20>(ESymAlg::Salsa20_128, "Salsa20_128", 16, 8, {salsa}), "Salsa20"),
        withPycryptodome(stream<Salsa20>(ESymAlg::Salsa20_256, "Salsa20_256", 32, 8, {salsa}), "Salsa20"),
        stream<XSalsa20>(ESymAlg::XSalsa20, "XSalsa20", 32, 24, {xsalsa}),
        withOpenssl(block<AES>(ESymAlg::Aes128, "Aes128", 16), "aes-128-cbc"),
        withOpenssl(block<AES>(ESymAlg::Aes192, "Aes192", 24), "aes-192-cbc"),
        withOpenssl(block<AES>(ESymAlg::Aes256, "Aes256", 32), "aes-256-cbc"),
        block<RC6>(ESymAlg::Rc6_128, "Rc6_128", 16, {rc6, rc6Reference}),
        block<RC6>(ESymAlg::Rc6_192, "Rc6_192", 24, {rc6, rc6Reference}),
        block<RC6>(ESymAlg::Rc6_256, "Rc6_256", 32, {rc6, rc6Reference}),
        wideRc6(ESymAlg::Rc6_384, "Rc6_384", 48),
        wideRc6(ESymAlg::Rc6_512, "Rc6_512", 64),
        block<MARS>(ESymAlg::Mars128, "Mars128", 16, {marsDat, marsTxt}),
        block<MARS>(ESymAlg::Mars192, "Mars192", 24, {marsDat, marsTxt}),
        block<MARS>(ESymAlg::Mars256, "Mars256", 32, {marsDat, marsTxt}),
        block<MARS>(ESymAlg::Mars384, "Mars384", 48),
        block<MARS>(ESymAlg::Mars448, "Mars448", 56),
        block<Twofish>(ESymAlg::Twofish128, "Twofish128", 16, {twofish}),
        block<Twofish>(ESymAlg::Twofish192, "Twofish192", 24, {twofish}),
        block<Twofish>(ESymAlg::Twofish256, "Twofish256", 32, {twofish}),
        block<Serpent>(ESymAlg::Serpent128, "Serpent128", 16, {serpent}),
        block<Serpent>(ESymAlg::Serpent192, "Serpent192", 24, {serpent}),
        block<Serpent>(ESymAlg::Serpent256, "Serpent256", 32, {serpent}),
        withOpenssl(block<CAST128>(ESymAlg::Cast128, "Cast128", 16), "cast5-cbc", true),
        block<CAST256>(ESymAlg::Cast256, "Cast256", 32, {cast256}),
        block<IDEA>(ESymAlg::Idea, "Idea", 16, {idea}),
        withOpenssl(block<DES_EDE2>(ESymAlg::DesEde2, "DesEde2", 16), "des-ede-cbc"),
        withOpenssl(block<DES_EDE3>(ESymAlg::DesEde3, "DesEde3", 24), "des-ede3-cbc"),
        withOpenssl(block<Camellia>(ESymAlg::Camellia128, "Camellia128", 16, {camellia}), "camellia-128-cbc"),
        withOpenssl(block<Camellia>(ESymAlg::Camellia192, "Camellia192", 24, {camellia}), "camellia-192-cbc"),
        withOpenssl(block<Camellia>(ESymAlg::Camellia256, "Camellia256", 32, {camellia}), "camellia-256-cbc"),
        withOpenssl(block<SEED>(ESymAlg::Seed, "Seed", 16, {seed}), "seed-cbc", true),
        block<RC5>(ESymAlg::Rc5_128, "Rc5_128", 16, {rc5Reference}),
        block<RC5>(ESymAlg::Rc5_192, "Rc5_192", 24, {rc5Reference}),
        block<RC5>(ESymAlg::Rc5_256, "Rc5_256", 32, {rc5Reference}),
        block<RC5>(ESymAlg::Rc5_384, "Rc5_384", 48, {rc5Reference}),
        block<RC5>(ESymAlg::Rc5_512, "Rc5_512", 64, {rc5Reference}),
        withPycryptodome(
            withOpenssl(block<Blowfish>(ESymAlg::Blowfish128, "Blowfish128", 16), "bf-cbc", true), "Blowfish"),
        withPycryptodome(block<Blowfish>(ESymAlg::Blowfish192, "Blowfish192", 24), "Blowfish"),
        withPycryptodome(block<Blowfish>(ESymAlg::Blowfish256, "Blowfish256", 32), "Blowfish"),
        withPycryptodome(block<Blowfish>(ESymAlg::Blowfish384, "Blowfish384", 48), "Blowfish"),
        withPycryptodome(block<Blowfish>(ESymAlg::Blowfish448, "Blowfish448", 56), "Blowfish"),
        block<SKIPJACK>(ESymAlg::Skipjack, "Skipjack", 10, {skipjackDat, skipjackTxt}),
        block<SHACAL2>(ESymAlg::Shacal2_128, "Shacal2_128", 16, {shacal2Dat}),
        block<SHACAL2>(ESymAlg::Shacal2_192, "Shacal2_192", 24),
        block<SHACAL2>(ESymAlg::Shacal2_256, "Shacal2_256", 32),
        block<SHACAL2>(ESymAlg::Shacal2_384, "Shacal2_384", 48),
        block<SHACAL2>(ESymAlg::Shacal2_512, "Shacal2_512", 64, {shacal2Dat, shacal2Txt}),
        block<TEA>(ESymAlg::Tea, "Tea", 16, {tea}),
        block<XTEA>(ESymAlg::Xtea, "Xtea", 16, {xtea}),
        block<GOST>(ESymAlg::Gost28147_89, "Gost28147_89", 32, {gost}),
        block<Threefish256>(
            ESymAlg::Threefish256, "Threefish256", 32, {{Kind::VectorFile, "threefish.txt", "Threefish-256(256)/ECB"}}),
        block<Threefish512>(
            ESymAlg::Threefish512, "Threefish512", 64, {{Kind::VectorFile, "threefish.txt", "Threefish-512(512)/ECB"}}),
        block<Threefish1024>(ESymAlg::Threefish1024, "Threefish1024", 128,
            {{Kind::VectorFile, "threefish.txt", "Threefish-1024(1024)/ECB"}}),
        withOpenssl(block<SM4>(ESymAlg::Sm4, "Sm4", 16, {sm4}), "sm4-cbc"),
        withOpenssl(block<ARIA>(ESymAlg::Aria128, "Aria128", 16, {aria}), "aria-128-cbc"),
        withOpenssl(block<ARIA>(ESymAlg::Aria192, "Aria192", 24, {aria}), "aria-192-cbc"),
        withOpenssl(block<ARIA>(ESymAlg::Aria256, "Aria256", 32, {aria}), "aria-256-cbc"),
        lightweight<LightweightFamily::Simon>(ESymAlg::Simon64, "Simon64", 16, "simon.txt", "SIMON-64/ECB"),
        lightweight<LightweightFamily::Simon>(ESymAlg::Simon128, "Simon128", 32, "simon.txt", "SIMON-128/ECB"),
        lightweight<LightweightFamily::Speck>(ESymAlg::Speck64, "Speck64", 16, "speck.txt", "SPECK-64/ECB"),
        lightweight<LightweightFamily::Speck>(ESymAlg::Speck128, "Speck128", 32, "speck.txt", "SPECK-128/ECB"),
        block<Kalyna128>(ESymAlg::Kalyna128, "Kalyna128", 16, {{Kind::VectorFile, "kalyna.txt", "Kalyna-128/ECB"}}),
        block<Kalyna256>(ESymAlg::Kalyna256, "Kalyna256", 32, {{Kind::VectorFile, "kalyna.txt", "Kalyna-256/ECB"}}),
        block<Kalyna512>(ESymAlg::Kalyna512, "Kalyna512", 64, {{Kind::VectorFile, "kalyna.txt", "Kalyna-512/ECB"}}),
    };
}

} // namespace

// Lets GoogleTest print a parameter by its label instead of dumping the struct's bytes.
void PrintTo(const InstanceCase& c, std::ostream* os)
{
    *os << c.label;
}

const std::vector<InstanceCase>& instanceCases()
{
    // Built on the first call; C++ runs the initialisation once even if the first calls come from
    // several threads, and later calls return the same vector.
    static const std::vector<InstanceCase> cases = makeCases();
    return cases;
}

} // namespace qvtest
