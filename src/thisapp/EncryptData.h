#pragma once

#include "crypto/Alg.h"
#include "err/Result.h"
#include "thisapp/InputRead.h"
#include "thisapp/LockHolder.h"
#include "thisapp/OutputWritten.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace thisapp {

// One job as the window fills it; the window copies it whole under its lock before the job starts.
struct SEncryptData
{
    bool encrypt = true;
    std::string inputPath; // UTF-8
    std::string outputPath; // UTF-8
    nimbral::crypto::internal::SAlg<nimbral::crypto::ESymAlg> alg;
    bool passwordMode = true; // false: key and IV given
    bool randomHeader = false; // encryption only
    bool rewriteOutput = false; // an existing output may be replaced
    bool outputReplaced = false; // an output existed when the job was prepared; it stays until the job succeeds
    std::string password;
    std::vector<std::uint8_t> key;
    std::vector<std::uint8_t> iv;
    float progressPercent = 0.0f;
    bool outputSaving = false; // the output is being put in place; progressPercent tells how far
    std::optional<ELockHolder> outputWaitingFor; // while it is: whose lock it waits for, if it waits
    std::uint64_t processedBytes = 0;
    bool stopped = false;
    nimbral::gen::Result2 result;
    // The input file as the job read it, told by the job once it has read it; empty before (and for a job that could
    // not open it). Only this file may be deleted after the encryption.
    std::optional<SInputRead> inputRead;
    // The output as the job left it in place, told by the job once it was; empty before (and for a job that put no
    // regular file in place). The input may be deleted only while the output still stands so.
    std::optional<SOutputWritten> outputWritten;
};

} // namespace thisapp
