// The command-line parser over any arguments: what it reports must come from the arguments. A path is the
// end of one of them (trimmed; a file URL may lose its scheme), an algorithm is offered and named by one of
// them, and decrypt and start come only from such a switch.
//
// Layout: the arguments, each ended by a NUL byte.
#include "FuzzSupport.h"

#include "crypto/Names.h"
#include "mainwindow/CmdLine.h"

#include <algorithm>
#include <functional>

namespace {

bool isSwitch(QString const& arg, char const* name)
{
    return arg.size() > 1 && (arg[0] == '-' || arg[0] == '/')
        && arg.mid(1).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool anyArg(QStringList const& args, std::function<bool(QString const&)> const& test)
{
    return std::any_of(args.begin(), args.end(), test);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    qvfuzz::Input input(data, size);
    QStringList args;
    while (!input.empty() && args.size() < 64)
        args << QString::fromStdString(input.untilNul());

    thisapp::SCmdLine const cmd = thisapp::parseCmdLine(args);
    for (QString const* path : {&cmd.inputPath, &cmd.outputPath}) {
        if (!path->isEmpty())
            QV_FUZZ_CHECK(anyArg(args, [&](QString const& arg) { return arg.trimmed().endsWith(*path); }));
    }
    if (!cmd.encrypt)
        QV_FUZZ_CHECK(anyArg(args, [](QString const& arg) { return isSwitch(arg, "decrypt"); }));
    if (cmd.start)
        QV_FUZZ_CHECK(anyArg(args, [](QString const& arg) { return isSwitch(arg, "start"); }));
    if (cmd.alg != nimbral::crypto::ESymAlg::None) {
        QV_FUZZ_CHECK(thisapp::offeredAlgByName(nimbral::crypto::symAlgName(cmd.alg)) == cmd.alg);
        QString const name = QString::fromStdString(nimbral::crypto::symAlgName(cmd.alg));
        QString const number = QString::number(static_cast<int>(cmd.alg));
        QV_FUZZ_CHECK(anyArg(args, [&](QString const& arg) {
            return arg.trimmed().compare(name, Qt::CaseInsensitive) == 0 || arg.trimmed() == number;
        }));
    }
    // The same arguments give the same answer.
    thisapp::SCmdLine const again = thisapp::parseCmdLine(args);
    QV_FUZZ_CHECK(again.inputPath == cmd.inputPath && again.outputPath == cmd.outputPath && again.encrypt == cmd.encrypt
        && again.start == cmd.start && again.alg == cmd.alg);
    return 0;
}
