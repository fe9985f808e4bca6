#pragma once

#include "crypto/AlgIds.h"

#include <QString>
#include <QStringList>

namespace thisapp {

// What the process arguments ask of the window. Paths are data: they only fill the path fields.
struct SCmdLine
{
    QString inputPath;
    QString outputPath;
    bool encrypt = true;
    bool start = false;
    nimbral::crypto::ESymAlg alg = nimbral::crypto::ESymAlg::None;
};

// One argument naming an existing file or folder is the input. Otherwise switches written "-name" or "/name"
// (any letter case): encrypt, decrypt, start, ifile <path>, ofile <path>, a|alg|algorithm <name>, lib|library
// <name>. A switch that takes a value takes the next argument unless it begins with "-" (that one is examined in its
// own turn); one that begins with "/" is a value (an absolute path). Later switches win.
SCmdLine parseCmdLine(QStringList const& args);

// The offered algorithm whose display name equals the text without regard to ASCII case; None otherwise.
nimbral::crypto::ESymAlg offeredAlgByName(std::string const& name);

} // namespace thisapp
