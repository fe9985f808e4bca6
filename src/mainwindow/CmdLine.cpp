/*
 * Turns the process arguments into an SCmdLine for the main window. parseCmdLine walks the list,
 * findSwitch matches each argument against the switch table, and flags go to applyFlag while value
 * switches hand the following argument to applyValue. Algorithm names are resolved through
 * offeredAlgByName, which accepts only algorithms that are both in the catalogue and in the
 * offered list.
 */
#include "mainwindow/CmdLine.h"

#include "crypto/Names.h"
#include "crypto/SymAlgCatalogue.h"
#include "file/StringUtils.h"
#include "tables/OfferedAlgs.h"

#include <QFileInfo>

#include <string>

namespace thisapp {

namespace {

using nimbral::crypto::ESymAlg;

enum class ESwitch
{
    None,
    Encrypt,
    Decrypt,
    Start,
    InputFile,
    OutputFile,
    Algorithm,
    Library,
};

struct SSwitchName
{
    char const* name;
    ESwitch id;
    // Decides whether parseCmdLine offers the following argument to this switch as its value.
    bool takesValue;
};

// clang-format off
constexpr SSwitchName kSwitches[] = {
    {"encrypt",   ESwitch::Encrypt,    false},
    {"decrypt",   ESwitch::Decrypt,    false},
    {"start",     ESwitch::Start,      false},
    {"ifile",     ESwitch::InputFile,  true},
    {"ofile",     ESwitch::OutputFile, true},
    {"a",         ESwitch::Algorithm,  true},
    {"alg",       ESwitch::Algorithm,  true},
    {"algorithm", ESwitch::Algorithm,  true},
    {"lib",       ESwitch::Library,    true},
    {"library",   ESwitch::Library,    true},
};
// clang-format on

bool hasSwitchPrefix(std::string const& arg)
{
    return !arg.empty() && (arg[0] == '-' || arg[0] == '/');
}

SSwitchName const* findSwitch(std::string const& arg)
{
    if (!hasSwitchPrefix(arg))
        return nullptr;
    for (SSwitchName const& sw : kSwitches) {
        // substr(1) drops the one prefix character: "-ALG" and "/alg" both match "alg", while
        // "--alg" compares "-alg" and matches nothing.
        if (nimbral::str::equalsNoCase(arg.substr(1), sw.name))
            return &sw;
    }
    return nullptr;
}

bool isOffered(ESymAlg alg)
{
    for (auto const& offered : kOfferedCryptoAlgs) {
        if (offered.alg == alg)
            return true;
    }
    return false;
}

void applyValue(SCmdLine& out, ESwitch id, QString const& value)
{
    switch (id) {
    case ESwitch::InputFile:
        // Paths are trimmed of surrounding white space but not checked for existence here.
        out.inputPath = value.trimmed();
        break;
    case ESwitch::OutputFile:
        out.outputPath = value.trimmed();
        break;
    case ESwitch::Algorithm: {
        ESymAlg const alg = offeredAlgByName(value.toStdString());
        // An unknown or not offered name leaves the earlier choice, so "-a <valid> -a Foo" keeps
        // the valid one.
        if (alg != ESymAlg::None)
            out.alg = alg;
        break;
    }
    // Library lands here: its value is consumed by the parser but sets no field.
    default:
        break;
    }
}

void applyFlag(SCmdLine& out, ESwitch id)
{
    // Encrypt and Decrypt write the same field, so the later switch wins: "-decrypt -encrypt"
    // leaves encrypt true.
    if (id == ESwitch::Encrypt)
        out.encrypt = true;
    else if (id == ESwitch::Decrypt)
        out.encrypt = false;
    else if (id == ESwitch::Start)
        out.start = true;
}

} // namespace

ESymAlg offeredAlgByName(std::string const& name)
{
    for (auto const& row : nimbral::crypto::kSymAlgCatalogue) {
        std::string const rowName = nimbral::crypto::symAlgName(row.alg);
        if (nimbral::str::equalsNoCase(rowName, name))
            return isOffered(row.alg) ? row.alg : ESymAlg::None;
    }
    return ESymAlg::None;
}

SCmdLine parseCmdLine(QStringList const& args)
{
    SCmdLine out;
    // Exactly one argument is never read as a switch: a lone "-start" is tested as a path, is not
    // found and leaves every default.
    if (args.size() == 1) {
        QString const path = args.front().trimmed();
        if (!path.isEmpty() && QFileInfo::exists(path))
            out.inputPath = path;
        return out;
    }
    for (int i = 0; i < args.size(); ++i) {
        SSwitchName const* sw = findSwitch(args[i].toStdString());
        // Arguments that are neither switches nor consumed values are skipped.
        if (sw == nullptr)
            continue;
        if (!sw->takesValue) {
            applyFlag(out, sw->id);
            continue;
        }
        // A next argument that begins with "-" is a switch of its own, not this one's value. One that begins with
        // "/" is taken: here that is an absolute path.
        if (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1Char('-'))) {
            applyValue(out, sw->id, args[i + 1]);
            // Steps past the consumed value, so "-ifile /start" takes "/start" as the path and
            // never reads it as a switch.
            ++i;
        }
    }
    return out;
}

} // namespace thisapp
